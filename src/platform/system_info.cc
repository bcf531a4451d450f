// Holder of the process's system information instance.
#include "platform/system_info.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
std::atomic<SystemInfo*> installedInfo{nullptr};
}

SystemInfo& GetSystemInfo() {
  SystemInfo* info = installedInfo.load(std::memory_order_acquire);
  return info ? *info : SystemSystemInfo();
}

void SetSystemInfo(SystemInfo* info) { installedInfo.store(info, std::memory_order_release); }

}  // namespace platform
