// Whole-file reads that refuse what is not a settings file, crash-safe
// whole-file replacement, and the removal of what an interrupted
// replacement leaves behind.
#ifndef TALLYHAWK_PLATFORM_POSIX_ATOMIC_FILE_H
#define TALLYHAWK_PLATFORM_POSIX_ATOMIC_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The largest file ReadWholeFile reads.
inline constexpr size_t kMaxFileBytes = 16u << 20;

enum class ReadStatus {
  Read,
  Missing,  // no file at the path (content left empty)
  Refused,  // not a regular file (a FIFO, a device, a folder) or over kMaxFileBytes
  Failed,   // a regular file that could not be read
};

// What tells one version of a file from another without reading it.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// Reads the whole file into `content`, never blocking in open (a FIFO or a
// device at the path is refused, not waited on) and never reading more than
// kMaxFileBytes. `stamp`, when given, receives the stamp of what was read.
ReadStatus ReadWholeFile(const std::string& path, std::string& content, FileStamp* stamp = nullptr);

// The stamp of the file at `path` (links followed); nothing when there is
// none or it cannot be examined.
std::optional<FileStamp> StampOf(const std::string& path);

// Writes `content` to a temporary file ".<name>.XXXXXX" in the folder of
// `path`, flushes it to disk and renames it over `path` (a symbolic link is
// written through). On failure the old file is untouched and the temporary
// file is removed; a crash can leave the temporary file behind.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files of ReplaceFileAtomically for `path` that are
// older than `minAgeSeconds` by the wall clock: regular files of this user
// named exactly ".<name>." and six letters or digits. Returns how many.
int RemoveStaleTemporaries(const std::string& path, int64_t minAgeSeconds);

}  // namespace platform::posix

#endif
