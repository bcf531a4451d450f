// What the POSIX thread timers add for a host's event loop: a descriptor
// that is readable while one of the calling thread's timers is due, so the
// loop knows when to run them (Ko_TimerFd).
#ifndef TALLYHAWK_PLATFORM_POSIX_POLLABLE_TIMERS_H
#define TALLYHAWK_PLATFORM_POSIX_POLLABLE_TIMERS_H

#include "platform/thread_timers.h"

namespace platform::posix {

class PollableThreadTimers : public ThreadTimers {
 public:
  // Descriptor readable while one of the calling thread's timers is due; -1 if none.
  virtual int PollFd() = 0;
};

// The calling thread's descriptor from the installed timer service when it
// is pollable, else from the system service: a substitute that forwards to
// it leaves the timers there.
int ThreadTimersPollFd();

}  // namespace platform::posix

#endif
