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

// Returns with `guard` locked even when the result is null; the entry pointer is good only while
// the caller keeps it locked.
DocumentCache::Entry* DocumentCache::Refresh(const std::string& path, std::unique_lock<std::mutex>& guard,
                                             ReadStatus& status) {
  // Taken ahead of the read, so verifiedNs is not later than the moment the text was read.
  const int64_t startNs = WallClockNs();
  const auto stamp = StampOf(path);
  guard = std::unique_lock(lock_);
  const auto found = entries_.find(path);
  // For a file changed at 1000 ms, a read begun at 1010 ms is not enough (1010 < 1000 + 20) and
  // the file is read again; one begun at 1020 ms is.
  if (stamp && found != entries_.end() && found->second.stamp == *stamp &&
      found->second.verifiedNs >= stamp->changedNs + kTimestampGrainNs) {
    status = ReadStatus::Read;
    return &found->second;
  }
  // Other threads can use the cache during the read, so `found` may be stale afterwards and the
  // entry is looked up anew.
  guard.unlock();
  std::string content;
  FileStamp readStamp;
  status = ReadWholeFile(path, content, &readStamp);
  guard.lock();
  if (status != ReadStatus::Read) {
    entries_.erase(path);
    return nullptr;
  }
  Entry& entry = entries_[path];
  // A new entry has no document and is parsed even when the file is empty.
  if (!entry.document || entry.text != content) {
    entry.document = std::make_unique<ini::Document>(content);
    entry.text = std::move(content);
  }
  entry.stamp = readStamp;
  entry.verifiedNs = startNs;
  return &entry;
}

DocumentCache::Found DocumentCache::Find(const std::string& path, std::u16string_view section,
                                         std::u16string_view key) {
  std::unique_lock<std::mutex> guard;
  ReadStatus status = ReadStatus::Missing;
  const Entry* entry = Refresh(path, guard, status);
  if (!entry) return {status, std::nullopt};
  return {status, entry->document->Find(section, key)};
}

DocumentCache::Taken DocumentCache::Take(const std::string& path) {
  std::unique_lock<std::mutex> guard;
  ReadStatus status = ReadStatus::Missing;
  Entry* entry = Refresh(path, guard, status);
  if (!entry) return {status, nullptr};
  std::unique_ptr<ini::Document> document = std::move(entry->document);
  // The writer will edit the document, so a Find before Store must parse the file again.
  entries_.erase(path);
  return {status, std::move(document)};
}

void DocumentCache::Store(const std::string& path, std::string text, std::unique_ptr<ini::Document> document) {
  const FileStamp stamp = StampOf(path).value_or(FileStamp{});
  std::lock_guard guard(lock_);
  // verifiedNs 0 fails the window test in Refresh, which forces the reread; equal text then keeps
  // this document.
  entries_[path] = Entry{stamp, std::move(text), std::move(document), 0};
}

}  // namespace platform::posix
