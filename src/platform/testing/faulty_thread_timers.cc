// Forwarding thread timers with a switch that refuses new timers.
#include "platform/testing/faulty_thread_timers.h"

namespace platform {

uintptr_t FaultyThreadTimers::Set(uint32_t periodMs, TimerProc proc, void* context) {
  if (refuse_) {
    ++refused_;
    return 0;
  }
  return target_.Set(periodMs, proc, context);
}

}  // namespace platform
