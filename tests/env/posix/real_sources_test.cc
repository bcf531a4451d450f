// The Linux sources on real components: the module's version note read back
// from its own file, an X server for the screen values and a NetworkManager
// stand-in on a private bus for the wireless values. The components are
// required: a missing one fails these tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "env/settings_path.h"
#include "env/process_state_testing.h"
#include "env/system_params.h"
#include "platform/bstr.h"
#include "platform/files.h"
#include "platform/posix/system_info_sources.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"
#include "support/child_process.h"

namespace {

using platform::ScopedEnv;
using test_support::ChildProcess;
// The stand-ins' diagnostics are noise here.
constexpr auto kQuiet = ChildProcess::ErrorOutput::kDiscard;

std::string Value(const char* key) {
  platform::BstrHolder name, value;
  systemParamTable().at(platform::Utf8ToUtf16(key))(name.Out(), value.Out());
  return platform::Utf16ToUtf8(value.ValueOrEmpty());
}

// A screen value from a display that answers: the first question waits only
// a moment for the answer, which, on a loaded machine, may serve one of the
// next questions instead.
std::string AnsweredScreenValue(const char* key, const char* fallback) {
  std::string value = Value(key);
  for (int i = 0; i < 100 && value == fallback; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    value = Value(key);
  }
  return value;
}

class RealSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { env::ResetEnvStateForTesting(); }
  void TearDown() override { env::ResetEnvStateForTesting(); }
};

std::string ProjectVersion() {
  const char* dir = std::getenv("TALLYHAWK_SOURCE_DIR");
  const std::string root = dir ? dir : std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/tests/"));
  std::ifstream lists(root + "/CMakeLists.txt");
  std::stringstream text;
  text << lists.rdbuf();
  std::smatch match;
  const std::string content = text.str();
  if (!std::regex_search(content, match, std::regex(R"(project\(tallyhawk VERSION ([0-9.]+))")))
    return "not found";
  std::string version = match[1];
  while (std::count(version.begin(), version.end(), '.') < 3) version += ".0";
  return version;
}

TEST_F(RealSourcesTest, SdkVersionIsTheProjectVersionFromTheModulesNote) {
  ASSERT_FALSE(GetModulePath(ModuleKind::Reporter).empty());
  EXPECT_EQ(Value("zr_sdkversion"), ProjectVersion());
  EXPECT_EQ(Value("app_vr"), ProjectVersion()) << "the test executable holds the module's code";
}

TEST_F(RealSourcesTest, OsValuesComeFromUname) {
  EXPECT_TRUE(std::regex_match(Value("os_vrsn"), std::regex(R"(\d+\.\d+\.\d+)"))) << Value("os_vrsn");
  EXPECT_EQ(Value("zr_os_type"), "1") << "not an NT release";
  EXPECT_EQ(Value("zr_os_bit"), sizeof(void*) == 8 ? "2" : "1");
}

// The real file system, except that the process's executable is a file of
// the test's own.
class ExecutableAt : public platform::Files {
 public:
  ExecutableAt(platform::Files& real, const std::string& path)
      : real_(real), path_(platform::Utf8ToUtf16(path)) {}
  std::u16string ConfigFolder() override { return real_.ConfigFolder(); }
  bool IsDirectory(const std::u16string& path) override { return real_.IsDirectory(path); }
  bool MakeDirectory(const std::u16string& path) override { return real_.MakeDirectory(path); }
  bool CanOpenForRead(const std::u16string& path) override { return real_.CanOpenForRead(path); }
  std::u16string ExecutablePath() override { return path_; }
  std::u16string ModulePath() override { return real_.ModulePath(); }

 private:
  platform::Files& real_;
  const std::u16string path_;
};

// Puts `image` at `path` as an installer does: a new file renamed over it.
// The process's watch of the kept files has counted the change on return,
// as its thread does within its wake-up latency.
void Install(const std::string& path, const std::string& image) {
  std::ofstream(path + ".new", std::ios::binary) << image;
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  platform::posix::SettleFileVersionWatches();
}

std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(RealSourcesTest, AppVersionIsAskedUntilTheExecutablesNoteAppears) {
  // This test executable holds the module's code and so its version note.
  const std::string versioned = Contents("/proc/self/exe");
  ASSERT_FALSE(versioned.empty());
  const std::string plain = "#!/bin/sh\n";
  const std::string path = ::testing::TempDir() + "/real_sources_host";
  Install(path, plain);
  ExecutableAt files(platform::GetFiles(), path);
  platform::SetFiles(&files);

  EXPECT_EQ(Value("app_vr"), "");
  EXPECT_EQ(Value("app_vr"), "") << "the same file: its kept 'no note'";
  Install(path, versioned);
  EXPECT_EQ(Value("app_vr"), ProjectVersion()) << "an empty value is asked again";
  Install(path, plain);
  EXPECT_EQ(Value("app_vr"), ProjectVersion()) << "a found value is kept";
  std::remove(path.c_str());
  platform::posix::SettleFileVersionWatches();
  EXPECT_EQ(Value("app_vr"), ProjectVersion());
  platform::SetFiles(nullptr);
}

// An X server on a display number it picks itself (-displayfd).
class XServer {
 public:
  // `authFile`: the server accepts only the cookies in that file.
  explicit XServer(const std::string& authFile = std::string())
      : process_(Arguments(authFile), {}, kQuiet) {
    if (auto line = process_.ReadLine(20000)) display_ = ":" + *line;
  }
  const std::string& display() const { return display_; }

 private:
  static std::vector<std::string> Arguments(const std::string& authFile) {
    std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
                                     "1920x1080x24", "-dpi", "120", "-nolisten", "tcp", "-noreset"};
    if (!authFile.empty()) argv.insert(argv.end(), {"-auth", authFile});
    return argv;
  }

  ChildProcess process_;
  std::string display_;
};

// An authorization file with one MIT-MAGIC-COOKIE-1 entry for any display.
std::string CookieFile(const std::string& cookie) {
  std::string file = "\xff\xff";
  for (const std::string& field : {std::string(), std::string(), std::string("MIT-MAGIC-COOKIE-1"), cookie}) {
    file.push_back(static_cast<char>(field.size() >> 8));
    file.push_back(static_cast<char>(field.size() & 0xFF));
    file += field;
  }
  return file;
}

TEST_F(RealSourcesTest, ScreenValuesFromAnXServerThatWantsACookie) {
  const platform::TempDir dir;
  const std::string serverFile = dir.Join("server.xauth");
  const std::string wrongFile = dir.Join("wrong.xauth");
  std::ofstream(serverFile, std::ios::binary) << CookieFile("0123456789abcdef");
  std::ofstream(wrongFile, std::ios::binary) << CookieFile("fedcba9876543210");
  XServer server(serverFile);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  {
    ScopedEnv authority("XAUTHORITY", wrongFile);
    EXPECT_EQ(Value("resolution"), "0 * 0") << "a refused connection is no screen";
  }
  env::ResetEnvStateForTesting();
  ScopedEnv authority("XAUTHORITY", serverFile);
  ScopedEnv otherDisplay("DISPLAY", (server.display() + ".0"));
  EXPECT_EQ(AnsweredScreenValue("resolution", "0 * 0"), "1920 * 1080") << "the cookie is sent";
}

TEST_F(RealSourcesTest, ScreenValuesFromAnXServer) {
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  EXPECT_EQ(AnsweredScreenValue("resolution", "0 * 0"), "1920 * 1080");
  EXPECT_EQ(AnsweredScreenValue("dpi", "0"), "125");

  env::ResetEnvStateForTesting();
  ChildProcess xrdb({"/usr/bin/sh", "-c", "echo 'Xft.dpi: 144' | /usr/bin/xrdb -merge"}, {}, kQuiet);
  ASSERT_EQ(xrdb.Wait(20000), 0);
  EXPECT_EQ(AnsweredScreenValue("dpi", "0"), "150") << "the Xft.dpi resource comes first";
}

TEST_F(RealSourcesTest, ScreenValuesWithoutADisplayAreZero) {
  ScopedEnv display("DISPLAY", std::nullopt);
  EXPECT_EQ(Value("resolution"), "0 * 0");
  EXPECT_EQ(Value("dpi"), "0");
}

// A private bus daemon standing in for the system bus.
class PrivateBus {
 public:
  PrivateBus()
      : process_({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                  "--print-address=1"},
                 {}, kQuiet) {
    if (auto line = process_.ReadLine(20000)) address_ = *line;
  }
  const std::string& address() const { return address_; }

 private:
  ChildProcess process_;
  std::string address_;
};

// Waits for the stand-in's name, then builds one wireless device that sees
// two access points of the connected network and one of another network.
constexpr char kSetUpNetworkManager[] = R"(
import dbus, sys, time
bus = dbus.bus.BusConnection(sys.argv[1])
deadline = time.time() + 20
while not bus.name_has_owner('org.freedesktop.NetworkManager'):
    if time.time() > deadline:
        sys.exit(2)
    time.sleep(0.05)
nm = dbus.Interface(bus.get_object('org.freedesktop.NetworkManager',
                                   '/org/freedesktop/NetworkManager'), 'org.freedesktop.DBus.Mock')
dev = nm.AddWiFiDevice('wifi0', 'wlan0', 100)
weak = nm.AddAccessPoint(dev, 'weak', 'Corvena Lab', '00:1A:2B:3C:4D:5E', 2, 2437, 54000, 40, 0)
nm.AddAccessPoint(dev, 'strong', 'Corvena Lab', 'A0:B1:C2:D3:E4:F5', 2, 5180, 54000, 90, 0)
nm.AddAccessPoint(dev, 'other', 'Neighbour', '11:22:33:44:55:66', 2, 2412, 54000, 99, 0)
conn = nm.AddWiFiConnection(dev, 'lab', 'Corvena Lab', '')
nm.AddActiveConnection([dev], conn, weak, 'lab_active', 2)
print('ready')
)";

TEST_F(RealSourcesTest, WirelessValuesFromANetworkManagerStandIn) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  ChildProcess manager({"/usr/bin/python3", "-m", "dbusmock", "--template", "networkmanager"},
                       {{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()}}, kQuiet);
  ChildProcess setUp({"/usr/bin/python3", "-c", kSetUpNetworkManager, bus.address()}, {}, kQuiet);
  ASSERT_EQ(setUp.ReadLine(30000), "ready") << "the NetworkManager stand-in did not come up";
  ASSERT_EQ(setUp.Wait(20000), 0);

  ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
  EXPECT_EQ(Value("wifi_ssid"), "Corvena Lab");
  EXPECT_EQ(Value("wifi_mac"), "a0:b1:c2:d3:e4:f5;00:1a:2b:3c:4d:5e");
}

TEST_F(RealSourcesTest, WirelessValuesWithoutABusAreEmpty) {
  ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallyhawk-bus");
  EXPECT_EQ(Value("wifi_ssid"), "");
  EXPECT_EQ(Value("wifi_mac"), "");
}

}  // namespace
