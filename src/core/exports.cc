// The module's entry point for the reporter: one CTallyhawk per process,
// never handed out partly built, given the process's window manager,
// settings cache and tracking values; a failed construction (the window
// manager's included) is retried by the next call.
#include <atomic>
#include <mutex>

#include "core/tallyhawk.h"
#include "host/settings_cache.h"
#include "tallyhawk/tallyhawk.h"
#include "tracking/process_state.h"

namespace {

std::atomic<CTallyhawk*> reporterInstance{nullptr};
std::mutex reporterCreation;

}  // namespace

extern "C" ITallyhawk* Ko_GetTallyhawk(void) {
  if (CTallyhawk* existing = reporterInstance.load(std::memory_order_acquire)) return existing;
  try {
    std::lock_guard<std::mutex> guard(reporterCreation);
    if (CTallyhawk* existing = reporterInstance.load(std::memory_order_acquire)) return existing;
    IReportWindowMgr* windows = Ko_GetReportWindowMgr();
    if (!windows) return nullptr;
    auto* created = new CTallyhawk(*windows, CSettingsCache::GetInstance(), tracking::Process());
    reporterInstance.store(created, std::memory_order_release);
    return created;
  } catch (...) {
    return nullptr;
  }
}
