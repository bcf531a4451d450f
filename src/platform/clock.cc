// Holder of the process's clock instance.
#include "platform/clock.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
std::atomic<Clock*> installedClock{nullptr};
}

Clock& GetClock() {
  Clock* clock = installedClock.load(std::memory_order_acquire);
  return clock ? *clock : SystemClock();
}

void SetClock(Clock* clock) { installedClock.store(clock, std::memory_order_release); }

}  // namespace platform
