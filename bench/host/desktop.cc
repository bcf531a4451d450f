// Stand-ins are started once per benchmark and stopped with the Desktop.
#include "host/desktop.h"

#include <unistd.h>

#include <cstdlib>

namespace host_bench {
namespace {

using test_support::ChildProcess;
// The stand-ins' diagnostics are noise here.
constexpr auto kQuiet = ChildProcess::ErrorOutput::kDiscard;

// Waits for the stand-in's name, then builds the network the desktop has.
constexpr char kSetUpNetworkManager[] = R"(
import dbus, sys, time
bus = dbus.bus.BusConnection(sys.argv[1])
deadline = time.time() + 30
while not bus.name_has_owner('org.freedesktop.NetworkManager'):
    if time.time() > deadline:
        sys.exit(2)
    time.sleep(0.05)
nm = dbus.Interface(bus.get_object('org.freedesktop.NetworkManager',
                                   '/org/freedesktop/NetworkManager'), 'org.freedesktop.DBus.Mock')
nm.AddEthernetDevice('eth0', 'eth0', 100)
if sys.argv[2] == 'wifi':
    dev = nm.AddWiFiDevice('wifi0', 'wlan0', 100)
    used = nm.AddAccessPoint(dev, 'ap1', 'Corvena Office', '00:1A:2B:3C:4D:5E', 2, 2437, 54000, 62, 0)
    nm.AddAccessPoint(dev, 'ap2', 'Corvena Office', 'A0:B1:C2:D3:E4:F5', 2, 5180, 54000, 88, 0)
    nm.AddAccessPoint(dev, 'ap3', 'Neighbour', '11:22:33:44:55:66', 2, 2412, 54000, 40, 0)
    conn = nm.AddWiFiConnection(dev, 'office', 'Corvena Office', '')
    nm.AddActiveConnection([dev], conn, used, 'office_active', 2)
print('ready')
)";

// Asked before each start, so that a missing program is reported together with the script that
// installs it.
bool Executable(const char* path) { return access(path, X_OK) == 0; }

}  // namespace

// mkdtemp writes the real name over the X's in `pattern`. If it fails, path_ stays empty, which
// tells the destructor that there is no folder to remove. An empty TMPDIR counts as unset.
ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tallyhawk-bench-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

// rmdir removes only an empty folder, so the files go first. A name that was never created, or was
// listed twice, just makes its unlink fail.
ScratchDir::~ScratchDir() {
  for (const std::string& name : names_) unlink((path_ + "/" + name).c_str());
  if (!path_.empty()) rmdir(path_.c_str());
}

// Creates nothing: it notes the name for removal and returns the path. A file put in the folder
// without Join would keep the folder from being removed.
std::string ScratchDir::Join(const std::string& name) {
  names_.push_back(name);
  return path_ + "/" + name;
}

// Failures end up in error_ and not in an exception, so callers check error() before they use the
// environment. dir_ is the first member and so is destroyed last, after the processes and sockets.
Desktop::Desktop(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::kWifi:
    case DesktopKind::kWired:
      // X starts only once the bus is up, so error_ names the first failure.
      if (StartBus(kind == DesktopKind::kWifi)) StartX();
      break;
    case DesktopKind::kNoBus:
      // Nothing creates a socket at this path, so a connection to the bus fails instead of waiting
      // for an answer.
      environment_ = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir_.Join("no-bus-here")}, {"DISPLAY", ""}};
      break;
    case DesktopKind::kSilent: {
      silentBus_ = std::make_unique<platform::SilentSocket>(dir_.Join("silent-bus"), false);
      // The number lies between 800 and 899 and depends on the process id, so that runs side by
      // side tend to ask for different displays: id 4321 gives 821.
      const std::string display = platform::SilentSocket::FreeDisplay(800 + getpid() % 100, silentDisplay_);
      if (!silentBus_->ok() || display.empty()) error_ = "cannot bind the silent sockets";
      environment_ = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir_.Join("silent-bus")},
                      {"DISPLAY", display}};
      break;
    }
  }
}

bool Desktop::StartBus(bool wifi) {
  if (!Executable("/usr/bin/dbus-daemon") || !Executable("/usr/bin/python3")) {
    error_ = "dbus-daemon or python3 missing (scripts/install-deps.sh)";
    return false;
  }
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--print-address=1"},
      test_support::EnvVars{}, kQuiet);
  const auto address = daemon_->ReadLine(20000);
  if (!address) {
    error_ = "dbus-daemon did not start";
    return false;
  }
  manager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template", "networkmanager"},
      test_support::EnvVars{{"DBUS_SYSTEM_BUS_ADDRESS", *address}}, kQuiet);
  // With -c, sys.argv[0] is "-c" itself, so the script sees the address as argv[1] and the kind as
  // argv[2]. This process ends with the function, while the daemon and the manager are members and
  // stay up for the host.
  ChildProcess setUp({"/usr/bin/python3", "-c", kSetUpNetworkManager, *address, wifi ? "wifi" : "wired"},
                     {}, kQuiet);
  // The script prints "ready" only after its last call, and exits with 2 if the manager's name
  // does not appear within 30 seconds.
  if (setUp.ReadLine(60000) != "ready" || setUp.Wait(20000) != 0) {
    error_ = "the NetworkManager stand-in (python3-dbusmock) did not come up";
    return false;
  }
  environment_.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", *address);
  return true;
}

bool Desktop::StartX() {
  if (!Executable("/usr/bin/Xvfb")) {
    error_ = "Xvfb missing (scripts/install-deps.sh)";
    return false;
  }
  // With -displayfd the server picks a free display itself and writes its number to standard
  // output once it can take connections: "99" becomes DISPLAY ":99". -noreset keeps it from
  // resetting when its last client leaves, as each finished host process does.
  xserver_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                               "-dpi", "96", "-nolisten", "tcp", "-noreset"},
      test_support::EnvVars{}, kQuiet);
  const auto number = xserver_->ReadLine(20000);
  if (!number) {
    error_ = "Xvfb did not start";
    return false;
  }
  environment_.emplace_back("DISPLAY", ":" + *number);
  return true;
}

}  // namespace host_bench
