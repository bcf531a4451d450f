// The parsed INI document of each file the profile reads, reused while the
// file is unchanged, so that the first read of many keys parses the file
// once instead of once per key.
#ifndef TALLYHAWK_PLATFORM_POSIX_DOCUMENT_CACHE_H
#define TALLYHAWK_PLATFORM_POSIX_DOCUMENT_CACHE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ini_document.h"
#include "platform/posix/atomic_file.h"

namespace platform::posix {

// Unchanged means: the same device, inode, size and modification and change
// times as when the cached text was last read, and that read began at
// least kTimestampGrainNs after the change time, so a later change cannot
// carry the same time stamp. Within that window the file is read again and
// compared byte for byte (parsed again only when it differs). Any thread;
// a cached document is only ever used under the cache's lock.
class DocumentCache {
 public:
  static constexpr int64_t kTimestampGrainNs = 20'000'000;

  struct Found {
    ReadStatus status = ReadStatus::Missing;
    std::optional<std::u16string> value;  // Document::Find of the file as it is now
  };
  struct Taken {
    ReadStatus status = ReadStatus::Missing;
    std::unique_ptr<ini::Document> document;  // set when status is Read
  };

  Found Find(const std::string& path, std::u16string_view section, std::u16string_view key);
  // The document at `path` for a writer to change, taken out of the cache.
  Taken Take(const std::string& path);
  // Records `text` (and its parsed `document`) as what this process just
  // wrote at `path`; the next use compares it with the file once.
  void Store(const std::string& path, std::string text, std::unique_ptr<ini::Document> document);

 private:
  struct Entry {
    FileStamp stamp;
    std::string text;
    std::unique_ptr<ini::Document> document;
    int64_t verifiedNs = 0;  // wall-clock time at which a read that found `text` began
  };

  // The entry of `path` brought up to date with the file, with `guard`
  // holding lock_; null (and the read's status) when the file gave none.
  Entry* Refresh(const std::string& path, std::unique_lock<std::mutex>& guard, ReadStatus& status);

  std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;  // guarded by lock_
};

}  // namespace platform::posix

#endif
