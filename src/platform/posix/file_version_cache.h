// The version notes already read, per file identity (device, inode, size,
// modification time), found or not, and whether the process could open the
// file for reading: a file that did not change is never opened again. While
// a FileWatch watches the kept file, a question costs no system call until
// the watch sees a change; a file that cannot be watched costs one stat per
// question.
#ifndef TALLYHAWK_PLATFORM_POSIX_FILE_VERSION_CACHE_H
#define TALLYHAWK_PLATFORM_POSIX_FILE_VERSION_CACHE_H

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/file_watch.h"
#include "platform/system_info.h"

namespace platform::posix {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanoseconds = 0;

  static FileIdentity Of(const struct stat& info);
  bool operator==(const FileIdentity&) const = default;
};

// The inode's change time: it moves with every change of mode, owner or
// access list, so a kept "could open for reading" holds while it stays.
struct StatusTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;

  static StatusTime Of(const struct stat& info);
  bool operator==(const StatusTime&) const = default;
};

// Any thread; one lock guards the entries. Holds at most kCapacity paths,
// dropping the oldest, so that many distinct paths cost bounded memory.
class FileVersionCache {
 public:
  static constexpr size_t kCapacity = 16;
  explicit FileVersionCache(WatchCalls& calls = SystemWatchCalls()) : watch_(calls) {}
  ~FileVersionCache();
  FileVersionCache(const FileVersionCache&) = delete;
  FileVersionCache& operator=(const FileVersionCache&) = delete;

  // Reads the version of the file open at `fd` whose fstat is `info`.
  using Reader = std::function<std::optional<FileVersionWords>(int fd, const struct stat& info)>;

  // The version of `path` when the process can open it for reading: the
  // kept result while its watch saw no change, or while the file's identity
  // and status time are unchanged;
  // the kept version with a fresh open when only the status time moved;
  // else `read` on a fresh descriptor. nullopt for a path that is not a
  // regular file (not kept) or cannot be opened for reading (kept).
  std::optional<FileVersionWords> Get(const std::string& path, const Reader& read);
  // Counts every change already made to a watched file, so that the next
  // Get sees it (the watch's thread does so within its wake-up latency).
  void Settle() { watch_.Settle(); }

 private:
  struct Entry {
    std::string path;
    FileIdentity identity;
    StatusTime status;
    bool readable = false;  // false: opening for reading failed, no version read
    std::optional<FileVersionWords> version;
    // The watch and its generation when the stat was taken; nullopt: not
    // watched, the next question asks the file.
    std::optional<PathWatches> watches;
    uint64_t generation = 0;
    bool refused = false;  // the watch could not be made: not tried again for this path
  };
  const Entry* Find(const std::string& path) const;
  void Store(Entry entry);
  void Drop(std::vector<Entry>::iterator entry);

  FileWatch watch_;
  std::mutex lock_;
  std::vector<Entry> entries_;  // guarded by lock_; oldest first
};

}  // namespace platform::posix

#endif
