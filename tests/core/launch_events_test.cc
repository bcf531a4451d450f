// The launch-event rule: which names pause the worker and for how long.
#include "core/launch_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/pipeline_state_testing.h"

namespace {

// Checks which event names count as launch events and which delays are handed out. Both functions
// under test remember earlier calls outside any object, so the fixture resets that state before
// and after each test, and the order of calls within a test matters.
class LaunchEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPipelineStateForTesting(); }
  void TearDown() override { ResetPipelineStateForTesting(); }
};

TEST_F(LaunchEventsTest, OnlyTheStartEventsAndTheFirstAppInAreLaunchEvents) {
  // The cases run in order against shared state: the first zr_appin is a launch event and the
  // second is not, while zr_vst counts both times.
  struct Case {
    std::optional<std::u16string> name;
    bool launch;
  } cases[] = {
      {u"zr_origin_vst", true}, {u"zr_vst", true},   {u"zr_act", true},     {u"zr_pgin", false},
      {std::nullopt, false},    {u"", false},        {u"zr_appin", true},   {u"zr_appin", false},
      {u"zr_vst", true},        {u"zr_vst ", false}, {u"zr_appout", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLaunchEvent(c.name), c.launch) << (c.name ? "named" : "absent");
  }
}

TEST_F(LaunchEventsTest, FirstDelayIsLongAndEveryLaterOneShort) {
  std::vector<uint32_t> delays;
  for (int i = 0; i < 4; ++i) delays.push_back(NextLaunchDelayMs());
  EXPECT_EQ(delays, (std::vector<uint32_t>{1500, 50, 50, 50}));
}

// Uses up both the first zr_appin and the long delay, then expects the reset to bring back each of
// them.
TEST_F(LaunchEventsTest, ResetStartsTheProcessOver) {
  EXPECT_TRUE(IsLaunchEvent(u"zr_appin"));
  NextLaunchDelayMs();
  ResetPipelineStateForTesting();
  EXPECT_TRUE(IsLaunchEvent(u"zr_appin"));
  EXPECT_EQ(NextLaunchDelayMs(), 1500u);
}

}  // namespace
