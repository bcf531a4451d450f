// Thread timers that forward to another service (the system one by
// default) and can be told to refuse new timers, as a timer service out of
// resources does. Switch it only while no other thread uses it.
#ifndef TALLYHAWK_PLATFORM_TESTING_FAULTY_THREAD_TIMERS_H
#define TALLYHAWK_PLATFORM_TESTING_FAULTY_THREAD_TIMERS_H

#include "platform/testing/forwarding.h"

namespace platform {

class FaultyThreadTimers : public ForwardingThreadTimers {
 public:
  // `target` (not owned) receives every call; null means the service that
  // GetThreadTimers() gives at construction.
  explicit FaultyThreadTimers(ThreadTimers* target = nullptr) : ForwardingThreadTimers(target) {}

  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) override;

  // While set, Set returns 0 and makes no timer.
  void SetRefuse(bool refuse) { refuse_ = refuse; }
  int Refused() const { return refused_; }

 private:
  bool refuse_ = false;
  int refused_ = 0;
};

}  // namespace platform

#endif
