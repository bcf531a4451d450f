// One thread's repeating timers on the platform clock's tick count, shared
// by the backends: each wakes its thread its own way (a timerfd, a system
// thread timer) and lets this queue decide what is due, so the order and
// bounds of expiries are the same everywhere and a virtual clock drives them.
#ifndef TALLYHAWK_PLATFORM_TIMER_QUEUE_H
#define TALLYHAWK_PLATFORM_TIMER_QUEUE_H

#include <cstdint>
#include <map>
#include <vector>

#include "platform/thread_timers.h"

namespace platform {

// Touched only by its own thread. Ids come from one process-wide counter,
// so no id is ever given twice.
class TimerQueue {
 public:
  // The bounds the Windows timer service applies to a period.
  static constexpr uint32_t kMinimumPeriodMs = 10;
  static constexpr uint32_t kMaximumPeriodMs = 0x7FFFFFFF;

  // 0 for a null procedure; throws std::bad_alloc when out of memory.
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context);
  // False for an unknown id.
  bool Kill(uintptr_t id);
  // The due set is fixed on entry; a timer set by a procedure waits for the
  // next call, and one killed by a procedure is skipped.
  void RunDue();
  // Milliseconds until the next expiry; 0 if due, -1 if none.
  int32_t NextDelayMs() const;

 private:
  struct Timer {
    uint32_t periodMs;
    uint32_t startTick;  // when the current period began
    TimerProc proc;
    void* context;
  };

  // Ids of the due timers, longest overdue first, then in creation order.
  std::vector<uintptr_t> DueIds(uint32_t now) const;

  std::map<uintptr_t, Timer> timers_;
};

}  // namespace platform

#endif
