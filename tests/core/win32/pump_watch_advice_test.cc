// The diagnostic of timers that are never run tells a Windows host how to
// run them: its own message loop, whose WM_TIMER runs them. The Linux calls
// do not exist there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pump_watch_line.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(PumpWatchAdvice, NamesTheHostsOwnMessageLoop) {
  const std::vector<std::string> lines = pump_watch_testing::UnpumpedTimerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("message loop on the UI thread"));
  EXPECT_THAT(lines[0], HasSubstr("DispatchMessageW"));
  EXPECT_THAT(lines[0], HasSubstr("WM_TIMER"));
  EXPECT_THAT(lines[0], Not(HasSubstr("Ko_")));
  EXPECT_THAT(lines[0], HasSubstr("; until then there are no scans, so no zr_imp, zr_pgin or zr_pgout."));
}

}  // namespace
