// Forwarding thread timers with a switch that refuses new timers.
#include "platform/testing/faulty_thread_timers.h"

namespace platform {

FaultyThreadTimers::FaultyThreadTimers(ThreadTimers* target) : target_(target ? *target : GetThreadTimers()) {}

uintptr_t FaultyThreadTimers::Set(uint32_t periodMs, TimerProc proc, void* context) {
  if (refuse_) {
    ++refused_;
    return 0;
  }
  return target_.Set(periodMs, proc, context);
}

void FaultyThreadTimers::Kill(uintptr_t id) { target_.Kill(id); }

void FaultyThreadTimers::RunDue() { target_.RunDue(); }

int32_t FaultyThreadTimers::NextDelayMs() { return target_.NextDelayMs(); }

}  // namespace platform
