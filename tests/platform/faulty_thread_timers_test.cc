// The forwarding timer service refuses new timers on cue and otherwise
// behaves as the service behind it.
#include "platform/testing/faulty_thread_timers.h"

#include <gtest/gtest.h>

#include "platform/testing/virtual_clock.h"

namespace platform {
namespace {

TEST(FaultyThreadTimers, RefusesOnCueAndForwardsOtherwise) {
  VirtualClock clock;
  SetClock(&clock);
  FaultyThreadTimers timers;
  SetThreadTimers(&timers);
  int fired = 0;
  auto proc = [](void* context, uintptr_t) { ++*static_cast<int*>(context); };

  timers.SetRefuse(true);
  EXPECT_EQ(GetThreadTimers().Set(1000, proc, &fired), 0u);
  EXPECT_EQ(timers.Refused(), 1);
  EXPECT_EQ(GetThreadTimers().NextDelayMs(), -1);

  timers.SetRefuse(false);
  const uintptr_t id = GetThreadTimers().Set(1000, proc, &fired);
  EXPECT_NE(id, 0u);
  clock.Advance(1000);
  GetThreadTimers().RunDue();
  EXPECT_EQ(fired, 1);
  GetThreadTimers().Kill(id);
  EXPECT_EQ(GetThreadTimers().NextDelayMs(), -1);

  SetThreadTimers(nullptr);
  SetClock(nullptr);
}

}  // namespace
}  // namespace platform
