// timerfd wrapper for the thread timer queue.
#include "platform/posix/timer_fd.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::posix {

TimerFd::~TimerFd() {
  if (fd_ >= 0) close(fd_);
}

int TimerFd::Get() {
  if (fd_ < 0 && !failed_) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    failed_ = fd_ < 0;
  }
  return fd_;
}

// Setting the time also discards expirations not yet read, so a re-arm
// clears the readiness of an expiry already handled.
void TimerFd::Arm(int32_t delayMs) {
  if (fd_ < 0) return;
  itimerspec due{};
  if (delayMs == 0) {
    due.it_value.tv_nsec = 1;
  } else if (delayMs > 0) {
    due.it_value.tv_sec = delayMs / 1000;
    due.it_value.tv_nsec = static_cast<long>(delayMs % 1000) * 1000000L;
  }
  timerfd_settime(fd_, 0, &due, nullptr);
}

}  // namespace platform::posix
