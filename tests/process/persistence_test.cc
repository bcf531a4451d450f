// Sequence numbers continue across host processes through the settings
// file in the platform's settings folder; what a process stores after its
// last flush is lost with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process/host_run.h"
#include "process/settings_home.h"

namespace {

using process_test::RunHost;

TEST(PersistenceTest, CountersContinueAcrossProcessesFromTheLastFlush) {
  process_test::SettingsHome home;
  ASSERT_TRUE(home.ok());
  const std::string base = home.NewBaseName();
  const std::string file = home.FileOf(base);
  ASSERT_FALSE(std::filesystem::exists(file));

  const process_test::HostRun first = RunHost(base, 3, true, home.Env());
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), first.seqids);
  ASSERT_EQ(3u, first.seqtimes.size());
  EXPECT_EQ(13u, first.seqtimes[0].size());
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;

  const process_test::HostRun second = RunHost(base, 2, true, home.Env());
  EXPECT_EQ((std::vector<std::string>{"4", "5"}), second.seqids);
  EXPECT_EQ(first.seqtimes[0], second.seqtimes.at(0));

  // Ends without a flush: its numbers are not kept.
  const process_test::HostRun lost = RunHost(base, 2, false, home.Env());
  EXPECT_EQ((std::vector<std::string>{"6", "7"}), lost.seqids);

  const process_test::HostRun after = RunHost(base, 1, true, home.Env());
  EXPECT_EQ((std::vector<std::string>{"6"}), after.seqids);
  EXPECT_EQ(first.seqtimes[0], after.seqtimes.at(0));
}

// Each event name has its own counter in the file, found again by the next
// process whatever the name holds: text outside the ANSI code page, a lone
// surrogate (the Windows file must then be UTF-16).
TEST(PersistenceTest, EventNamesOutsideAsciiKeepTheirCountersAcrossProcesses) {
  process_test::SettingsHome home;
  ASSERT_TRUE(home.ok());
  const std::string base = home.NewBaseName();
  const char* const names[] = {"zr_caf\\u00e9", "evt\\u6771\\u4eac", "evt\\ud800", "evt\\udc00x"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), RunHost(base, 2, true, home.Env(), name).seqids);
    EXPECT_EQ((std::vector<std::string>{"3"}), RunHost(base, 1, true, home.Env(), name).seqids);
  }
  EXPECT_EQ((std::vector<std::string>{"1"}), RunHost(base, 1, true, home.Env()).seqids) << "zr_clck's own";
}

}  // namespace
