// The POSIX clock: CLOCK_REALTIME for now, CLOCK_MONOTONIC cut to 32 bits
// for the tick count, and the coarse monotonic clock where there is one for
// the coarse tick count (its resolution is a few milliseconds, as the tick
// count of Windows has; it reads in a fifth of the time).
#include <time.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/clock.h"

namespace platform {
namespace {

int64_t ReadMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class PosixClock : public Clock {
 public:
  int64_t NowMs() override { return ReadMs(CLOCK_REALTIME); }
  uint32_t TickCount() override { return static_cast<uint32_t>(ReadMs(CLOCK_MONOTONIC)); }
#if defined(CLOCK_MONOTONIC_COARSE)
  uint32_t CoarseTickCount() override { return static_cast<uint32_t>(ReadMs(CLOCK_MONOTONIC_COARSE)); }
#endif
  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace platform
