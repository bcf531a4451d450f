// The clock holder and the virtual clock that tests and the simulator use.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/testing/virtual_clock.h"

namespace platform {
namespace {

// Checks the installed-clock slot against the system clock, then VirtualClock by itself. The slot
// keeps the address it is given, so a test that installs a local clock resets the slot with null
// before that clock goes out of scope. The system-clock tests rely on this reset.
TEST(ClockHolder, SystemClockUnlessASubstituteIsInstalled) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr)) * 1000;
  const int64_t now = GetClock().NowMs();
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 60000);

  VirtualClock clock(1000, 5);
  SetClock(&clock);
  EXPECT_EQ(&GetClock(), &clock);
  EXPECT_EQ(GetClock().NowMs(), 1000);
  SetClock(nullptr);
  EXPECT_NE(&GetClock(), &clock);
}

TEST(ClockHolder, SystemTickCountMovesForwardModulo32Bits) {
  const uint32_t first = GetClock().TickCount();
  GetClock().SleepMs(0);
  const uint32_t second = GetClock().TickCount();
  // Unsigned subtraction gives the elapsed ticks even across a wrap: from 0xFFFFFFFE to 3 is 5.
  EXPECT_LT(static_cast<uint32_t>(second - first), 1000u);
}

// The coarse tick count may trail the tick count by its resolution, never
// lead it, and wraps alike.
TEST(ClockHolder, SystemCoarseTickCountTrailsTheTickCountByMilliseconds) {
  // The coarse count is read first, so time passing between the calls can only widen the gap. A
  // coarse value ahead of the fine one would wrap to a huge difference and fail.
  const uint32_t coarse = GetClock().CoarseTickCount();
  const uint32_t fine = GetClock().TickCount();
  EXPECT_LT(static_cast<uint32_t>(fine - coarse), 100u);
}

TEST(VirtualClock, StartsAtTheDocumentedDefaults) {
  VirtualClock clock;
  EXPECT_EQ(clock.NowMs(), VirtualClock::kDefaultStartMs);
  EXPECT_EQ(clock.TickCount(), VirtualClock::kDefaultStartTick);
}

TEST(VirtualClock, AdvanceMovesBothAndTheTickWraps) {
  VirtualClock clock(0, 0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 is 0x100000100, whose low 32 bits are 0x100.
  clock.Advance(0x200);
  EXPECT_EQ(clock.NowMs(), 0x200);
  EXPECT_EQ(clock.TickCount(), 0x100u);
}

TEST(VirtualClock, SleepsAdvanceAndAreRecorded) {
  VirtualClock clock(0, 0);
  clock.SleepMs(1500);
  clock.SleepMs(50);
  EXPECT_EQ(clock.NowMs(), 1550);
  EXPECT_EQ(clock.TickCount(), 1550u);
  EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{1500, 50}));
}

TEST(VirtualClock, SettersMoveOneSideOnly) {
  VirtualClock clock(10, 20);
  clock.SetTick(7);
  EXPECT_EQ(clock.NowMs(), 10);
  clock.SetNowMs(-5);
  EXPECT_EQ(clock.NowMs(), -5);
  EXPECT_EQ(clock.TickCount(), 7u);
}

}  // namespace
}  // namespace platform
