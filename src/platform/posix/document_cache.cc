// Reuse of parsed INI documents while their files stay unchanged. File time
// stamps are the kernel's wall clock, so the window is measured on the real
// wall clock, never on the platform's substitutable clock.
#include "platform/posix/document_cache.h"

#include <time.h>

namespace platform::posix {
namespace {

int64_t WallClockNs() {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

DocumentCache::Loaded DocumentCache::Load(const std::string& path) {
  const int64_t startNs = WallClockNs();
  if (const auto stamp = StampOf(path)) {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(path);
    if (found != entries_.end() && found->second.stamp == *stamp &&
        found->second.verifiedNs >= stamp->changedNs + kTimestampGrainNs)
      return {ReadStatus::Read, found->second.document};
  }
  std::string content;
  FileStamp stamp;
  const ReadStatus status = ReadWholeFile(path, content, &stamp);
  std::lock_guard guard(lock_);
  if (status != ReadStatus::Read) {
    entries_.erase(path);
    return {status, nullptr};
  }
  Entry& entry = entries_[path];
  if (!entry.document || entry.text != content) {
    entry.document = std::make_shared<const ini::Document>(content);
    entry.text = std::move(content);
  }
  entry.stamp = stamp;
  entry.verifiedNs = startNs;
  return {ReadStatus::Read, entry.document};
}

void DocumentCache::Store(const std::string& path, std::string text,
                          std::shared_ptr<const ini::Document> document) {
  std::lock_guard guard(lock_);
  entries_[path] = Entry{StampOf(path).value_or(FileStamp{}), std::move(text), std::move(document), 0};
}

}  // namespace platform::posix
