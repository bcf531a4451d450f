// Two timelines over one virtual clock: the host's and the worker's.
#include "sim/worker_timeline.h"

#include <algorithm>

namespace sim {

WorkerTimeline::WorkerTimeline(platform::VirtualClock& host)
    : host_(host), owner_(std::this_thread::get_id()), workerMs_(host.NowMs()) {}

int64_t WorkerTimeline::NowMs() { return OnHostThread() ? host_.NowMs() : workerMs_.load(); }

// The worker's tick count leads the host's by as much as its time does, so
// it wraps at 2^32 together with the host's.
uint32_t WorkerTimeline::TickCount() {
  const uint32_t tick = host_.TickCount();
  if (OnHostThread()) return tick;
  return tick + static_cast<uint32_t>(workerMs_.load() - host_.NowMs());
}

void WorkerTimeline::SleepMs(uint32_t ms) {
  if (OnHostThread()) return host_.SleepMs(ms);
  workerMs_.fetch_add(ms);
}

void WorkerTimeline::CatchUp() { workerMs_.store(std::max(workerMs_.load(), host_.NowMs())); }

}  // namespace sim
