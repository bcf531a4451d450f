// A CLOCK_MONOTONIC timerfd that a host's event loop polls: readable once
// the delay it was armed with has passed, quiet while disarmed.
#ifndef TALLYHAWK_PLATFORM_POSIX_TIMER_FD_H
#define TALLYHAWK_PLATFORM_POSIX_TIMER_FD_H

#include <cstdint>

namespace platform::posix {

class TimerFd {
 public:
  TimerFd() = default;
  TimerFd(const TimerFd&) = delete;
  TimerFd& operator=(const TimerFd&) = delete;
  ~TimerFd();

  // The descriptor, made on first use; -1 if it cannot be made.
  int Get();
  // Readable after `delayMs` (at once for 0); -1 disarms. Does nothing
  // before the descriptor has been made.
  void Arm(int32_t delayMs);

 private:
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace platform::posix

#endif
