// Wall-clock time, the 32-bit tick count and sleeping, behind one
// substitutable instance so tests and the simulator run on virtual time.
#ifndef TALLYHAWK_PLATFORM_CLOCK_H
#define TALLYHAWK_PLATFORM_CLOCK_H

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 UTC.
  virtual int64_t NowMs() = 0;
  // Milliseconds since boot, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  // The same, up to a few milliseconds behind, where that is cheaper to
  // read: for checks of spans of seconds made on a hot path.
  virtual uint32_t CoarseTickCount() { return TickCount(); }
  // Blocks the calling thread for `ms` milliseconds.
  virtual void SleepMs(uint32_t ms) = 0;
};

// The process's clock: the system clock unless a substitute is installed.
Clock& GetClock();
// Installs a substitute (not owned; it must outlive its use); null restores
// the system clock. Install before the module is first used.
void SetClock(Clock* clock);

}  // namespace platform

#endif
