// The diagnostics a host can act on, each written once to the debug log:
// timers that the UI loop never runs, and events posted with no channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/pump_watch.h"
#include "core/reporter_fixture.h"
#include "core/ui_loop.h"
#include "fakehost/fake_element.h"
#include "fakehost/fake_framework.h"
#include "platform/debug_log.h"
#include "platform/thread_timers.h"

namespace {

using ::testing::HasSubstr;

// Checks the reporter's debug log for two host mistakes: UI timers that nobody runs, and events
// posted while no channel is set. The fixture's sink keeps lines with the "tallyhawk: " prefix
// under a mutex, and the tests fire framework events, move the virtual clock and count what
// Lines() returns. The last test drives core::PumpWatch directly with its own sink.
class DiagnosticsTest : public ReporterTest {
 protected:
  DiagnosticsTest() {
    platform::debug_log::SetSinkForTesting([this](std::string_view line) {
      std::lock_guard<std::mutex> hold(lock_);
      if (line.rfind("tallyhawk: ", 0) == 0) lines_.emplace_back(line);
    });
    reporter_->AttachHostFramework(framework_.get());
    window_->WithWindowId(1).WithRect({0, 0, 800, 600});
  }
  // The sink captures this, so it has to be removed here, while lock_ and lines_ still exist.
  ~DiagnosticsTest() override {
    reporter_->DetachHostFramework(framework_.get());
    platform::debug_log::SetSinkForTesting(nullptr);
  }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

  std::mutex lock_;
  std::vector<std::string> lines_;
  fakehost::ComPtr<fakehost::FakeFramework> framework_ = fakehost::FakeFramework::Make();
  fakehost::ComPtr<fakehost::FakeElement> window_ = fakehost::FakeElement::Make("main");
};

TEST_F(DiagnosticsTest, TimersNeverPumpedAreToldOnceAfterFiveSecondsOverdue) {
  const uint32_t shown = clock_.TickCount();
  framework_->Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, window_.get());  // arms the 1 s rescan
  // The worker's launch pauses move the virtual clock too: let them pass
  // first, then stand one tick before the grace ends.
  Drain();
  // The rescan is due at shown + 1000, so this tick is kGraceMs - 1 ms late. The time is set from
  // shown because Drain() has already moved the clock by an unknown amount.
  clock_.SetTick(shown + 1000 + core::PumpWatch::kGraceMs - 1);
  framework_->Fire(TALLYHAWK_EVENT_TICK, window_.get());
  EXPECT_TRUE(Lines().empty()) << (Lines().empty() ? std::string() : Lines()[0]);

  clock_.Advance(1);
  framework_->Fire(TALLYHAWK_EVENT_TICK, window_.get());
  clock_.Advance(60000);
  framework_->Fire(TALLYHAWK_EVENT_TICK, window_.get());
  Report(u"foo", {});
  ASSERT_EQ(1u, Lines().size());
  EXPECT_THAT(Lines()[0], HasSubstr(std::string(platform::HostTimerLoopAdvice())));
  EXPECT_THAT(Lines()[0], HasSubstr("zr_imp"));
}

TEST_F(DiagnosticsTest, PumpedTimersAreNeverReported) {
  framework_->Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, window_.get());
  clock_.Advance(1000);
  // One pump at the due time is enough: the 60 s that follow pass without another, and still
  // nothing is logged.
  uiloop::RunDueTimers();
  clock_.Advance(60000);
  framework_->Fire(TALLYHAWK_EVENT_ELEMENT_CHANGED, window_.get());
  framework_->Fire(TALLYHAWK_EVENT_TICK, window_.get());
  Drain();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DiagnosticsTest, EventsWithoutAChannelAreToldOnce) {
  Report(u"foo", {});
  Drain();
  EXPECT_TRUE(Lines().empty());
  reporter_->SetReportChannel(nullptr);
  Report(u"foo", {});
  Report(u"bar", {});
  // Waits for the worker to go idle, so that a second line caused by "bar" would be counted too.
  reporter_->WaitForDelivery(60000);
  ASSERT_EQ(1u, Lines().size());
  EXPECT_THAT(Lines()[0], HasSubstr("SetReportChannel"));
}

TEST(PumpWatch, CountsFromTheEarliestDueTimerAcrossTheTickWrap) {
  std::vector<std::string> lines;
  platform::debug_log::SetSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
  core::PumpWatch watch;
  EXPECT_FALSE(watch.Watching());
  const uint32_t due = 0xFFFFF000u;  // 4096 ms before the tick count wraps
  // This sum wraps to 595904, which a plain unsigned compare would take as earlier than due.
  watch.Armed(due + 600000);
  watch.Armed(due);
  watch.Armed(due + 1000);
  watch.Check(due + core::PumpWatch::kGraceMs - 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(watch.Watching());
  watch.Check(due + core::PumpWatch::kGraceMs);
  EXPECT_FALSE(watch.Watching());
  // Reporting ended the watch, so a later check adds no second line.
  watch.Check(due + 2 * core::PumpWatch::kGraceMs);
  EXPECT_EQ(1u, lines.size());

  platform::debug_log::SetSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
  core::PumpWatch pumped;
  pumped.Armed(100);
  // Pumping ends the watch without a line; the count of 1 below is still the first watch's.
  pumped.Pumped();
  EXPECT_FALSE(pumped.Watching());
  pumped.Check(100 + 10 * core::PumpWatch::kGraceMs);
  EXPECT_EQ(1u, lines.size());
  platform::debug_log::SetSinkForTesting(nullptr);
}

}  // namespace
