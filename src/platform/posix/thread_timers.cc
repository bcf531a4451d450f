// Thread timers on a per-thread queue. Due times are tick counts of the
// platform clock, compared modulo 2^32 so the 49-day wrap is harmless; a
// timerfd per thread tells the host's event loop when to call RunDue.
#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/posix/pollable_timers.h"
#include "platform/posix/timer_fd.h"

namespace platform {
namespace {

// The bounds the Windows timer service applies to a period.
constexpr uint32_t kMinimumPeriodMs = 10;
constexpr uint32_t kMaximumPeriodMs = 0x7FFFFFFF;

// Ids come from one process-wide counter, so no id is ever given twice.
std::atomic<uintptr_t> lastTimerId{0};

struct Timer {
  uint32_t periodMs;
  uint32_t startTick;  // when the current period began
  TimerProc proc;
  void* context;
};

uint32_t Elapsed(const Timer& timer, uint32_t now) { return now - timer.startTick; }

// One thread's timers. Touched only by its own thread.
class TimerQueue {
 public:
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) {
    if (!proc) return 0;
    const uintptr_t id = lastTimerId.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint32_t period = std::clamp(periodMs, kMinimumPeriodMs, kMaximumPeriodMs);
    timers_.emplace(id, Timer{period, GetClock().TickCount(), proc, context});
    Rearm();
    return id;
  }

  void Kill(uintptr_t id) {
    if (timers_.erase(id) != 0) Rearm();
  }

  int PollFd() {
    const int fd = fd_.Get();
    Rearm();
    return fd;
  }

  // The due set is fixed on entry; a timer set by a procedure waits for the
  // next call, and one killed by a procedure is skipped.
  void RunDue() {
    const uint32_t now = GetClock().TickCount();
    for (const uintptr_t id : DueIds(now)) {
      const auto found = timers_.find(id);
      if (found == timers_.end()) continue;
      found->second.startTick = now;
      const Timer timer = found->second;
      timer.proc(timer.context, id);
    }
    Rearm();
  }

  int32_t NextDelayMs() {
    const uint32_t now = GetClock().TickCount();
    int64_t next = -1;
    for (const auto& [id, timer] : timers_) {
      const uint32_t elapsed = Elapsed(timer, now);
      const int64_t delay = elapsed >= timer.periodMs ? 0 : timer.periodMs - elapsed;
      if (next < 0 || delay < next) next = delay;
    }
    return static_cast<int32_t>(next);
  }

 private:
  // Ids of the due timers, longest overdue first, then in creation order.
  std::vector<uintptr_t> DueIds(uint32_t now) const {
    std::vector<std::pair<uint32_t, uintptr_t>> due;
    for (const auto& [id, timer] : timers_) {
      const uint32_t elapsed = Elapsed(timer, now);
      if (elapsed >= timer.periodMs) due.emplace_back(elapsed - timer.periodMs, id);
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<uintptr_t> ids;
    for (const auto& entry : due) ids.push_back(entry.second);
    return ids;
  }

  void Rearm() { fd_.Arm(NextDelayMs()); }

  std::map<uintptr_t, Timer> timers_;
  posix::TimerFd fd_;
};

TimerQueue& ThisThreadQueue() {
  thread_local TimerQueue queue;
  return queue;
}

class PosixThreadTimers : public posix::PollableThreadTimers {
 public:
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) override {
    try {
      return ThisThreadQueue().Set(periodMs, proc, context);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  void Kill(uintptr_t id) override { ThisThreadQueue().Kill(id); }
  int PollFd() override { return ThisThreadQueue().PollFd(); }
  void RunDue() override { ThisThreadQueue().RunDue(); }
  int32_t NextDelayMs() override { return ThisThreadQueue().NextDelayMs(); }
};

PosixThreadTimers& PosixTimers() {
  static PosixThreadTimers timers;
  return timers;
}

}  // namespace

ThreadTimers& SystemThreadTimers() { return PosixTimers(); }

int posix::ThreadTimersPollFd() {
  auto* installed = dynamic_cast<posix::PollableThreadTimers*>(&GetThreadTimers());
  return (installed ? *installed : PosixTimers()).PollFd();
}

}  // namespace platform
