// Holder of the process's thread timer service.
#include "platform/thread_timers.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
std::atomic<ThreadTimers*> installedTimers{nullptr};
}

ThreadTimers& GetThreadTimers() {
  // Acquire pairs with the release store in SetThreadTimers, so a thread that sees the pointer
  // also sees the substitute's earlier initialisation.
  ThreadTimers* timers = installedTimers.load(std::memory_order_acquire);
  return timers ? *timers : SystemThreadTimers();
}

void SetThreadTimers(ThreadTimers* timers) { installedTimers.store(timers, std::memory_order_release); }

}  // namespace platform
