// The diagnostic of timers that are never run tells a Linux host how to run
// them: the module's descriptor in its event loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pump_watch_line.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(PumpWatchAdvice, NamesTheMessageLoopCallsOfTheModule) {
  const std::vector<std::string> lines = pump_watch_testing::UnpumpedTimerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("Add Ko_TimerFd() to the UI thread's event loop"));
  EXPECT_THAT(lines[0], HasSubstr("call Ko_RunDueTimers() when it is readable"));
  EXPECT_THAT(lines[0], Not(HasSubstr("WM_TIMER")));
  EXPECT_THAT(lines[0], HasSubstr("; until then there are no scans, so no zr_imp, zr_pgin or zr_pgout."));
}

}  // namespace
