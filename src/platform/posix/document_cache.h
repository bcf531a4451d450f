// The parsed INI document of each file the profile reads, reused while the
// file is unchanged, so that the first read of many keys parses the file
// once instead of once per key.
#ifndef TALLYHAWK_PLATFORM_POSIX_DOCUMENT_CACHE_H
#define TALLYHAWK_PLATFORM_POSIX_DOCUMENT_CACHE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ini_document.h"
#include "platform/posix/atomic_file.h"

namespace platform::posix {

// Unchanged means: the same device, inode, size and modification and change
// times as when the cached text was last read, and that read began at
// least kTimestampGrainNs after the change time, so a later change cannot
// carry the same time stamp. Within that window the file is read again and
// compared byte for byte (parsed again only when it differs). Any thread.
class DocumentCache {
 public:
  static constexpr int64_t kTimestampGrainNs = 20'000'000;

  struct Loaded {
    ReadStatus status = ReadStatus::Missing;
    std::shared_ptr<const ini::Document> document;  // set when status is Read
  };

  Loaded Load(const std::string& path);
  // Records `text` (and its parsed `document`) as what this process just
  // wrote at `path`; the next Load compares it with the file once.
  void Store(const std::string& path, std::string text, std::shared_ptr<const ini::Document> document);

 private:
  struct Entry {
    FileStamp stamp;
    std::string text;
    std::shared_ptr<const ini::Document> document;
    int64_t verifiedNs = 0;  // wall-clock time at which a read that found `text` began
  };

  std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;  // guarded by lock_
};

}  // namespace platform::posix

#endif
