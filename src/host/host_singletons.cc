// The host layer's process-wide objects, kept together: the report window
// manager handed to the host and the settings cache. Both are created on
// first use under a creation lock and never destroyed.
#include <atomic>
#include <mutex>
#include <new>

#include "host/report_window_mgr.h"
#include "host/settings_cache.h"
#include "host/host_state_testing.h"
#include "tallyhawk/tallyhawk.h"

namespace {

std::mutex windowMgrCreationLock;
std::atomic<CReportWindowMgr*> windowMgr{nullptr};  // holds the module's reference

std::mutex settingsCacheCreationLock;
std::atomic<CSettingsCache*> settingsCache{nullptr};

}  // namespace

// Published only once fully constructed; an allocation failure returns null
// and leaves the next call to try again. Nothing escapes the C boundary.
extern "C" IReportWindowMgr* Ko_GetReportWindowMgr() {
  if (CReportWindowMgr* existing = windowMgr.load(std::memory_order_acquire)) return existing;
  try {
    std::lock_guard guard(windowMgrCreationLock);
    CReportWindowMgr* mgr = windowMgr.load(std::memory_order_relaxed);
    if (!mgr) {
      mgr = new CReportWindowMgr();
      windowMgr.store(mgr, std::memory_order_release);
    }
    return mgr;
  } catch (...) {
    return nullptr;
  }
}

CSettingsCache& CSettingsCache::GetInstance() {
  if (CSettingsCache* existing = settingsCache.load(std::memory_order_acquire)) return *existing;
  std::lock_guard guard(settingsCacheCreationLock);
  CSettingsCache* cache = settingsCache.load(std::memory_order_relaxed);
  if (!cache) {
    cache = new CSettingsCache();
    settingsCache.store(cache, std::memory_order_release);
  }
  return *cache;
}

void ResetHostStateForTesting() {
  if (CReportWindowMgr* mgr = windowMgr.load(std::memory_order_acquire)) mgr->Clear();
  CSettingsCache& cache = CSettingsCache::GetInstance();
  std::lock_guard flushGuard(cache.flushLock);
  std::lock_guard guard(cache.lock);
  cache.files.clear();
  cache.tidiedFiles.clear();
  cache.generation.fetch_add(1, std::memory_order_release);
}
