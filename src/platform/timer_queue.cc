// Due times are tick counts compared modulo 2^32, so the 49-day wrap is
// harmless.
#include "platform/timer_queue.h"

#include <algorithm>
#include <atomic>

#include "platform/clock.h"

namespace platform {
namespace {

std::atomic<uintptr_t> lastTimerId{0};

}  // namespace

uintptr_t TimerQueue::Set(uint32_t periodMs, TimerProc proc, void* context) {
  if (!proc) return 0;
  // The counter is shared by all queues, so their ids differ; adding 1 keeps 0 free to mean
  // failure.
  const uintptr_t id = lastTimerId.fetch_add(1, std::memory_order_relaxed) + 1;
  const uint32_t period = std::clamp(periodMs, kMinimumPeriodMs, kMaximumPeriodMs);
  timers_.emplace(id, Timer{period, GetClock().TickCount(), proc, context});
  return id;
}

bool TimerQueue::Kill(uintptr_t id) { return timers_.erase(id) != 0; }

void TimerQueue::RunDue() {
  const uint32_t now = GetClock().TickCount();
  // Works from a list of ids because a callback may set or kill timers while the loop runs; an id
  // killed meanwhile is skipped below.
  for (const uintptr_t id : DueIds(now)) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) continue;
    // Restarted from now, before the callback, so a nested RunDue doesn't find it due again.
    // Missed periods collapse: period 100, 350 elapsed, one run.
    found->second.startTick = now;
    // Copied because the callback may kill its own timer and erase the entry.
    const Timer timer = found->second;
    timer.proc(timer.context, id);
  }
}

int32_t TimerQueue::NextDelayMs() const {
  const uint32_t now = GetClock().TickCount();
  int64_t next = -1;
  for (const auto& [id, timer] : timers_) {
    // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and now 0x10 give 32.
    const uint32_t elapsed = now - timer.startTick;
    const int64_t delay = elapsed >= timer.periodMs ? 0 : timer.periodMs - elapsed;
    if (next < 0 || delay < next) next = delay;
  }
  return static_cast<int32_t>(next);
}

std::vector<uintptr_t> TimerQueue::DueIds(uint32_t now) const {
  std::vector<std::pair<uint32_t, uintptr_t>> due;
  for (const auto& [id, timer] : timers_) {
    const uint32_t elapsed = now - timer.startTick;
    if (elapsed >= timer.periodMs) due.emplace_back(elapsed - timer.periodMs, id);
  }
  // Most overdue first; the stable sort leaves ties in the order timers_ yields them.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<uintptr_t> ids;
  for (const auto& entry : due) ids.push_back(entry.second);
  return ids;
}

}  // namespace platform
