// Sequence numbers continue across host processes through the settings
// file; what a process stores after its last flush is lost with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/testing/silent_socket.h"
#include "platform/testing/temp_dir.h"
#include "support/child_process.h"

namespace {

struct HostRun {
  std::vector<std::string> seqids;
  std::vector<std::string> seqtimes;
};

HostRun RunHost(const std::string& dir, int events, bool detach,
                const test_support::EnvVars& env = {}) {
  const std::string host = test_support::ToolPath("TALLYHAWK_PERSIST_HOST");
  EXPECT_FALSE(host.empty());
  HostRun run;
  if (host.empty()) return run;
  const test_support::ProcessResult result =
      test_support::RunProcess({host, dir, std::to_string(events), detach ? "1" : "0"}, env);
  EXPECT_EQ(0, result.exitStatus) << result.err;
  // The module's worker also writes to standard output; only "seq" lines count.
  std::istringstream lines(result.out);
  char id[64], time[64];
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "seq %63s %63s", id, time) != 2) continue;
    run.seqids.push_back(id);
    run.seqtimes.push_back(time);
  }
  return run;
}

TEST(PersistenceTest, CountersContinueAcrossProcessesFromTheLastFlush) {
  const platform::TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  const std::string dir = temp.Path();

  const HostRun first = RunHost(dir, 3, true);
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), first.seqids);
  ASSERT_EQ(3u, first.seqtimes.size());
  EXPECT_EQ(13u, first.seqtimes[0].size());
  EXPECT_TRUE(std::filesystem::exists(dir + "/Corvena/ZrConfig/persist.ini"));

  const HostRun second = RunHost(dir, 2, true);
  EXPECT_EQ((std::vector<std::string>{"4", "5"}), second.seqids);
  EXPECT_EQ(first.seqtimes[0], second.seqtimes.at(0));

  // Ends without a flush: its numbers are not kept.
  const HostRun lost = RunHost(dir, 2, false);
  EXPECT_EQ((std::vector<std::string>{"6", "7"}), lost.seqids);

  const HostRun after = RunHost(dir, 1, true);
  EXPECT_EQ((std::vector<std::string>{"6"}), after.seqids);
  EXPECT_EQ(first.seqtimes[0], after.seqtimes.at(0));
}

// A bus and a display that accept and never answer: the events are
// delivered within the sources' bounds, and the process ends at once, its
// bus thread left waiting.
TEST(PersistenceTest, HostOnASilentDesktopDeliversAndExitsPromptly) {
  const platform::TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  const std::string dir = temp.Path();
  platform::SilentSocket bus(dir + "/bus", false);
  std::unique_ptr<platform::SilentSocket> displaySocket;
  const std::string display = platform::SilentSocket::FreeDisplay(900 + getpid() % 90, displaySocket);
  ASSERT_TRUE(bus.ok());
  ASSERT_FALSE(display.empty());
  const auto start = std::chrono::steady_clock::now();
  const HostRun run = RunHost(dir, 3, true,
                              {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir + "/bus"}, {"DISPLAY", display}});
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), run.seqids);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
      << "two bounds of 250 ms and a process start";
}

}  // namespace
