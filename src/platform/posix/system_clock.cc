// The POSIX clock: CLOCK_REALTIME for now, and for the tick count the
// monotonic clock cut to 32 bits. The tick count is read at every posted
// event until the host's loop has run a timer, and it measures spans of a
// second or more or seeds a draw, so it takes the coarse monotonic clock
// where there is one: a few milliseconds of resolution, as the system tick
// count of Windows has, for a fifth of the cost of the fine one.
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

#if defined(CLOCK_MONOTONIC_COARSE)
constexpr clockid_t kTickClock = CLOCK_MONOTONIC_COARSE;
#else
constexpr clockid_t kTickClock = CLOCK_MONOTONIC;
#endif

class PosixClock : public Clock {
 public:
  int64_t NowMs() override { return ReadMs(CLOCK_REALTIME); }
  uint32_t TickCount() override { return static_cast<uint32_t>(ReadMs(kTickClock)); }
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
