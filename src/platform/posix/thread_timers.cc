// Thread timers on POSIX: the shared per-thread queue, with a timerfd per
// thread that tells the host's event loop when to call RunDue.
#include <new>

#include "platform/backend.h"
#include "platform/posix/pollable_timers.h"
#include "platform/posix/timer_fd.h"
#include "platform/timer_queue.h"

namespace platform {
namespace {

// One thread's queue and its descriptor. Touched only by its own thread.
class ThreadQueue {
 public:
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) {
    const uintptr_t id = queue_.Set(periodMs, proc, context);
    // The new timer may be due before the one the descriptor is armed for; with id 0 the arming is
    // left as it was.
    if (id != 0) Rearm();
    return id;
  }

  void Kill(uintptr_t id) {
    if (queue_.Kill(id)) Rearm();
  }

  int PollFd() {
    const int fd = fd_.Get();
    // Get comes first because Arm does nothing without a descriptor: timers set before the first
    // PollFd are armed only here.
    Rearm();
    return fd;
  }

  void RunDue() {
    queue_.RunDue();
    // Needed even if nothing was due: arming discards the expiry, which would otherwise keep the
    // descriptor readable and wake the event loop again.
    Rearm();
  }

  int32_t NextDelayMs() const { return queue_.NextDelayMs(); }

 private:
  void Rearm() { fd_.Arm(queue_.NextDelayMs()); }

  TimerQueue queue_;
  posix::TimerFd fd_;
};

ThreadQueue& ThisThreadQueue() {
  // Made at a thread's first timer call and destroyed when the thread ends, which closes the
  // descriptor, so no event loop may poll it after that.
  thread_local ThreadQueue queue;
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

std::string_view HostTimerLoopAdvice() {
  return "Add Ko_TimerFd() to the UI thread's event loop and call Ko_RunDueTimers() when it is readable "
         "(see tallyhawk/message_loop.h)";
}

ThreadTimers& SystemThreadTimers() { return PosixTimers(); }

int posix::ThreadTimersPollFd() {
  // The cast gives null when the installed timers offer no descriptor; the caller then gets the
  // one of this backend's own queue.
  auto* installed = dynamic_cast<posix::PollableThreadTimers*>(&GetThreadTimers());
  return (installed ? *installed : PosixTimers()).PollFd();
}

}  // namespace platform
