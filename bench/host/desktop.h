// The desktops the host-report benchmarks run on, each with the real
// components a user has or their named stand-ins: a private dbus-daemon
// with python3-dbusmock's NetworkManager template (Wi-Fi connected, or
// Ethernet only), an Xvfb X server, no bus and no display, or a bus socket
// and a display socket that accept and never answer.
#ifndef TALLYHAWK_BENCH_HOST_DESKTOP_H
#define TALLYHAWK_BENCH_HOST_DESKTOP_H

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/testing/silent_socket.h"
#include "support/child_process.h"

namespace host_bench {

enum class DesktopKind { kWifi, kWired, kNoBus, kSilent };

// A fresh folder under $TMPDIR or /tmp, removed with its files at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Join(const std::string& name);

 private:
  std::string path_;
  std::vector<std::string> names_;
};

class Desktop {
 public:
  explicit Desktop(DesktopKind kind);
  // Empty when every stand-in is up; else what failed to start.
  const std::string& error() const { return error_; }
  // The variables the host process runs with.
  const test_support::EnvVars& Environment() const { return environment_; }

 private:
  bool StartBus(bool wifi);
  bool StartX();

  ScratchDir dir_;
  std::unique_ptr<test_support::ChildProcess> daemon_, manager_, xserver_;
  std::unique_ptr<platform::SilentSocket> silentBus_, silentDisplay_;
  test_support::EnvVars environment_;
  std::string error_;
};

}  // namespace host_bench

#endif
