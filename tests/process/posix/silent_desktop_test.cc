// A bus and a display that accept and never answer: the events are
// delivered within the sources' bounds, and the process ends at once, its
// bus thread left waiting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/testing/silent_socket.h"
#include "process/host_run.h"
#include "process/settings_home.h"

namespace {

TEST(PersistenceTest, HostOnASilentDesktopDeliversAndExitsPromptly) {
  process_test::SettingsHome home;
  ASSERT_TRUE(home.ok());
  test_support::EnvVars env = home.Env();
  const std::string dir = home.Folder();
  platform::SilentSocket bus(dir + "/bus", false);
  std::unique_ptr<platform::SilentSocket> displaySocket;
  const std::string display = platform::SilentSocket::FreeDisplay(900 + getpid() % 90, displaySocket);
  ASSERT_TRUE(bus.ok());
  ASSERT_FALSE(display.empty());
  env.push_back({"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir + "/bus"});
  env.push_back({"DISPLAY", display});
  const auto start = std::chrono::steady_clock::now();
  const process_test::HostRun run = process_test::RunHost(home.NewBaseName(), 3, true, env);
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), run.seqids);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
      << "two bounds of 250 ms and a process start";
}

}  // namespace
