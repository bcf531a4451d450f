// Holder of the process's file system instance.
#include "platform/files.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
std::atomic<Files*> installedFiles{nullptr};
}

Files& GetFiles() {
  Files* files = installedFiles.load(std::memory_order_acquire);
  return files ? *files : SystemFiles();
}

void SetFiles(Files* files) { installedFiles.store(files, std::memory_order_release); }

}  // namespace platform
