// When a failing source may be asked again: at once while it works, then
// after 1 s, 2 s, 4 s ... up to a minute after each further failure, so a
// silent or absent service costs one clock read per question in between.
// Times are tick counts of the platform clock; not thread-safe.
#ifndef TALLYHAWK_PLATFORM_POSIX_BACKOFF_H
#define TALLYHAWK_PLATFORM_POSIX_BACKOFF_H

#include <cstdint>

namespace platform::posix {

class Backoff {
 public:
  static constexpr uint32_t kFirstWaitMs = 1000;
  static constexpr uint32_t kLongestWaitMs = 60000;

  bool Ready(uint32_t nowTick) const {
    return waitMs_ == 0 || static_cast<uint32_t>(nowTick - failedAt_) >= waitMs_;
  }
  void Failed(uint32_t nowTick) {
    failedAt_ = nowTick;
    waitMs_ = waitMs_ == 0 ? kFirstWaitMs : (waitMs_ >= kLongestWaitMs / 2 ? kLongestWaitMs : waitMs_ * 2);
  }
  void Succeeded() { waitMs_ = 0; }
  uint32_t WaitMs() const { return waitMs_; }

 private:
  uint32_t failedAt_ = 0;
  uint32_t waitMs_ = 0;
};

}  // namespace platform::posix

#endif
