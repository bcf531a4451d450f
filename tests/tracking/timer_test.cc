// Helpers::Timer on virtual time with the platform's thread timers: periods,
// killing from a callback, destruction, and a timer service that refuses.
#include "tracking/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"
#include "platform/thread_timers.h"

namespace {

// Runs Helpers::Timer on the platform's thread timers while a virtual clock stands in for real
// time. Run moves the clock and then pumps the due timers on the same thread, so callbacks happen
// inside Run and nowhere else, and Owner records them for the checks that follow. One test swaps
// the timer service for one that refuses, to see what the timer does with a failed start.
constexpr uint32_t kFlushPeriodMs = 600000;
constexpr uint32_t kRescanPeriodMs = 1000;

struct Expiry {
  UINT_PTR id;
  UINT_PTR value;
};

// Stands for the reporter: records expiries and can act inside them.
class Owner {
 public:
  void OnTimer(UINT_PTR id, UINT_PTR value) {
    // Recorded before the hook runs, so an expiry whose hook kills or destroys the timer is still
    // counted.
    expiries.push_back({id, value});
    if (onTimer) onTimer(id);
  }
  void OnOther(UINT_PTR, UINT_PTR) { ++otherCalls; }

  std::vector<Expiry> expiries;
  std::function<void(UINT_PTR)> onTimer;
  int otherCalls = 0;
};

class TimerTest : public ::testing::Test {
 protected:
  // Moves virtual time on in steps of `stepMs`, pumping this thread's timers.
  void Run(uint32_t totalMs, uint32_t stepMs) {
    // Time moves in whole steps, so a total that is no multiple of the step overshoots: 2500 in
    // steps of 1000 advances 3000.
    for (uint32_t passed = 0; passed < totalMs; passed += stepMs) {
      clock.Advance(stepMs);
      platform::GetThreadTimers().RunDue();
    }
  }

  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
  Owner owner;
};

TEST_F(TimerTest, RepeatingTimerFiresEveryPeriodWithItsId) {
  Helpers::Timer timer;
  const UINT_PTR id = timer.Set(kFlushPeriodMs, &owner, &Owner::OnTimer);
  ASSERT_NE(id, 0u);
  Run(kFlushPeriodMs - 1000, 1000);
  EXPECT_TRUE(owner.expiries.empty());
  // The first run stopped at 599000 ms; this one adds 1201000 to reach 1800000, so expiries fall
  // at 600000, 1200000 and 1800000.
  Run(3 * kFlushPeriodMs - (kFlushPeriodMs - 1000), 1000);
  ASSERT_EQ(owner.expiries.size(), 3u);
  for (const Expiry& expiry : owner.expiries) {
    EXPECT_EQ(expiry.id, id);
    EXPECT_EQ(expiry.value, 0u);
  }
}

TEST_F(TimerTest, TimersAreToldApartById) {
  Helpers::Timer timer;
  const UINT_PTR flush = timer.Set(kFlushPeriodMs, &owner, &Owner::OnTimer);
  const UINT_PTR rescan = timer.Set(kRescanPeriodMs, &owner, &Owner::OnOther);
  EXPECT_NE(flush, rescan);
  Run(kFlushPeriodMs, 1000);
  // 600000 / 1000 expiries of the short timer against a single one of the long.
  EXPECT_EQ(owner.otherCalls, 600);
  ASSERT_EQ(owner.expiries.size(), 1u);
  EXPECT_EQ(owner.expiries[0].id, flush);
}

// The rescan pattern: a repeating timer killed by its first callback, while
// the flush timer goes on.
TEST_F(TimerTest, CallbackMayKillItsOwnTimer) {
  Helpers::Timer timer;
  const UINT_PTR flush = timer.Set(kFlushPeriodMs, &owner, &Owner::OnTimer);
  const UINT_PTR rescan = timer.Set(kRescanPeriodMs, &owner, &Owner::OnTimer);
  owner.onTimer = [&](UINT_PTR id) {
    if (id == rescan) timer.Kill(id);
  };
  // The short timer fires at 1000 ms and is killed there; otherwise it would add 1200 expiries to
  // the two of the flush timer.
  Run(2 * kFlushPeriodMs, 1000);
  ASSERT_EQ(owner.expiries.size(), 3u);
  EXPECT_EQ(owner.expiries[0].id, rescan);
  EXPECT_EQ(owner.expiries[1].id, flush);
  EXPECT_EQ(owner.expiries[2].id, flush);
}

TEST_F(TimerTest, KilledAndUnknownIdsAreIgnored) {
  Helpers::Timer timer;
  const UINT_PTR id = timer.Set(kRescanPeriodMs, &owner, &Owner::OnTimer);
  timer.Kill(id);
  timer.Kill(id);
  // 0 is what Set returns on failure, so a caller may pass it on to Kill without a check.
  timer.Kill(0);
  timer.Kill(id + 12345);
  Run(5000, 1000);
  EXPECT_TRUE(owner.expiries.empty());
}

TEST_F(TimerTest, DestroyingTheTimerStopsAllCallbacks) {
  auto timer = std::make_unique<Helpers::Timer>();
  timer->Set(kRescanPeriodMs, &owner, &Owner::OnTimer);
  timer->Set(kFlushPeriodMs, &owner, &Owner::OnOther);
  Run(1000, 1000);
  ASSERT_EQ(owner.expiries.size(), 1u);
  timer.reset();
  Run(2 * kFlushPeriodMs, 10000);
  EXPECT_EQ(owner.expiries.size(), 1u);
  EXPECT_EQ(owner.otherCalls, 0);
  // -1 means this thread has no timer left: destruction took both out of the service instead of
  // merely ignoring their expiries.
  EXPECT_EQ(platform::GetThreadTimers().NextDelayMs(), -1);
}

TEST_F(TimerTest, CallbackMayDestroyTheTimer) {
  auto timer = std::make_unique<Helpers::Timer>();
  timer->Set(kRescanPeriodMs, &owner, &Owner::OnTimer);
  // The timer goes away while its own callback is still on the stack, so nothing after the call to
  // the owner may touch its members. The hook itself lives in `owner` and outlives the reset.
  owner.onTimer = [&](UINT_PTR) { timer.reset(); };
  Run(3000, 1000);
  EXPECT_EQ(owner.expiries.size(), 1u);
}

TEST_F(TimerTest, KillAllStopsEveryTimerAndTheTimerStaysUsable) {
  Helpers::Timer timer;
  timer.Set(kRescanPeriodMs, &owner, &Owner::OnTimer);
  timer.Set(2000, &owner, &Owner::OnTimer);
  timer.KillAll();
  // Left alone, the two timers would expire four times and twice in this span.
  Run(4000, 1000);
  EXPECT_TRUE(owner.expiries.empty());
  EXPECT_NE(timer.Set(kRescanPeriodMs, &owner, &Owner::OnOther), 0u);
  Run(1000, 1000);
  EXPECT_EQ(owner.otherCalls, 1);
}

// A timer service that refuses every timer and records what it was asked.
class RefusingTimers : public platform::ThreadTimers {
 public:
  uintptr_t Set(uint32_t, platform::TimerProc, void*) override {
    ++sets;
    return 0;
  }
  void Kill(uintptr_t id) override { kills.push_back(id); }
  void RunDue() override {}
  int32_t NextDelayMs() override { return -1; }

  int sets = 0;
  std::vector<uintptr_t> kills;
};

TEST_F(TimerTest, RefusedTimerReturnsZeroAndStoresNothing) {
  RefusingTimers refusing;
  platform::SetThreadTimers(&refusing);
  {
    // The inner block ends the timer while `refusing` is still installed, so a Kill from its
    // destructor would show up in `kills`.
    Helpers::Timer timer;
    EXPECT_EQ(timer.Set(kRescanPeriodMs, &owner, &Owner::OnTimer), 0u);
    EXPECT_EQ(refusing.sets, 1);
  }
  // Taken out before `refusing` goes out of scope, so the service is not left pointing at a dead
  // object.
  platform::SetThreadTimers(nullptr);
  EXPECT_TRUE(refusing.kills.empty());  // the destructor found no binding to stop
}

TEST_F(TimerTest, NullOwnerOrFunctionSetsNoTimer) {
  Helpers::Timer timer;
  // The owner type is spelled out because it cannot be deduced from a bare nullptr.
  EXPECT_EQ(timer.Set<Owner>(kRescanPeriodMs, nullptr, &Owner::OnTimer), 0u);
  EXPECT_EQ(timer.Set<Owner>(kRescanPeriodMs, &owner, nullptr), 0u);
  EXPECT_EQ(platform::GetThreadTimers().NextDelayMs(), -1);
}

}  // namespace
