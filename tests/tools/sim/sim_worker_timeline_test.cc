// The simulator's two timelines: the worker's pauses move only the worker's
// time, the host's waits move both, and the worker's tick count keeps its
// lead across the 2^32 wrap.
#include <gtest/gtest.h>

#include <thread>

#include "sim/worker_timeline.h"

namespace sim {
namespace {

template <class F>
auto OnWorker(F f) {
  decltype(f()) result{};
  std::thread([&] { result = f(); }).join();
  return result;
}

TEST(SimWorkerTimelineTest, WorkerPausesLeaveTheHostClockAlone) {
  platform::VirtualClock host(1000, 5000);
  WorkerTimeline clock(host);
  OnWorker([&] {
    clock.SleepMs(1500);
    clock.SleepMs(50);
    return 0;
  });
  EXPECT_EQ(clock.NowMs(), 1000);
  EXPECT_EQ(clock.TickCount(), 5000u);
  EXPECT_EQ(OnWorker([&] { return clock.NowMs(); }), 2550);
  EXPECT_EQ(OnWorker([&] { return clock.TickCount(); }), 6550u);

  // The host catches up with the worker: a task posted now is not earlier
  // than the last one the worker finished, nor later.
  host.Advance(1000);
  clock.CatchUp();
  EXPECT_EQ(OnWorker([&] { return clock.NowMs(); }), 2550);
  host.Advance(2000);
  clock.CatchUp();
  EXPECT_EQ(OnWorker([&] { return clock.NowMs(); }), 4000);
}

TEST(SimWorkerTimelineTest, HostSleepsMoveTheHostAndTheWorkerLeadSurvivesTheWrap) {
  platform::VirtualClock host(0, 0xFFFFFF00u);
  WorkerTimeline clock(host);
  clock.SleepMs(100);
  EXPECT_EQ(host.NowMs(), 100);
  clock.CatchUp();
  OnWorker([&] {
    clock.SleepMs(0x200);
    return 0;
  });
  EXPECT_EQ(OnWorker([&] { return clock.TickCount(); }), 0xFFFFFF64u + 0x200u);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFF64u);
}

}  // namespace
}  // namespace sim
