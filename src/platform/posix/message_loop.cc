// The host's C entry points into the calling thread's timers. A failure or
// an exception escaping a timer procedure stops here: nothing crosses the
// C boundary.
#include "tallyhawk/message_loop.h"

#include "platform/posix/pollable_timers.h"
#include "platform/thread_timers.h"

extern "C" {

int Ko_TimerFd(void) {
  try {
    return platform::posix::ThreadTimersPollFd();
  } catch (...) {
    return -1;
  }
}

void Ko_RunDueTimers(void) {
  try {
    platform::GetThreadTimers().RunDue();
  } catch (...) {
  }
}

int32_t Ko_NextTimerDelay(void) {
  try {
    return platform::GetThreadTimers().NextDelayMs();
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
