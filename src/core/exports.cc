// The module's entry point for the reporter: one CTallyhawk per process,
// never handed out partly built; a failed construction is retried by the
// next call.
#include <atomic>
#include <mutex>

#include "core/tallyhawk.h"

namespace {

std::atomic<CTallyhawk*> reporterInstance{nullptr};
std::mutex reporterCreation;

}  // namespace

extern "C" ITallyhawk* Ko_GetTallyhawk(void) {
  if (CTallyhawk* existing = reporterInstance.load(std::memory_order_acquire)) return existing;
  try {
    std::lock_guard<std::mutex> guard(reporterCreation);
    if (CTallyhawk* existing = reporterInstance.load(std::memory_order_acquire)) return existing;
    auto* created = new CTallyhawk();
    reporterInstance.store(created, std::memory_order_release);
    return created;
  } catch (...) {
    return nullptr;
  }
}
