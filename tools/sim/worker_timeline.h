// The simulator's clock: the host's virtual time on the UI thread, and a
// timeline of its own for every other thread (the reporter's worker). The
// worker's launch pauses move only the worker's timeline, as a real worker
// sleeping in the background leaves the host's clock alone; the worker's
// time never falls behind the host's at the moment a task is handed over.
#ifndef TALLYHAWK_TOOLS_SIM_WORKER_TIMELINE_H
#define TALLYHAWK_TOOLS_SIM_WORKER_TIMELINE_H

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/clock.h"
#include "platform/testing/virtual_clock.h"

namespace sim {

class WorkerTimeline : public platform::Clock {
 public:
  // `host` is not owned and must outlive this clock. The constructing
  // thread is the host's UI thread; its sleeps advance `host`.
  explicit WorkerTimeline(platform::VirtualClock& host);

  int64_t NowMs() override;
  uint32_t TickCount() override;
  void SleepMs(uint32_t ms) override;

  // UI thread, while no task runs: the worker is about to take the tasks
  // posted at the host's present time, so its time is at least that.
  void CatchUp();

  // The worker's time; equal to the host's or ahead of it.
  int64_t WorkerNowMs() const { return workerMs_.load(); }

 private:
  bool OnHostThread() const { return std::this_thread::get_id() == owner_; }

  platform::VirtualClock& host_;
  const std::thread::id owner_;
  std::atomic<int64_t> workerMs_;
};

}  // namespace sim

#endif
