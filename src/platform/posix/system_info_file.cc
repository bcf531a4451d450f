// A file's own version, read through bounded positioned reads (never a
// mapping, so a file truncated meanwhile gives a failed read, not a fault)
// and kept per file identity by the process's FileVersionCache, which
// watches the files it keeps.
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_version_cache.h"
#include "platform/posix/system_info_elf.h"
#include "platform/posix/system_info_sources.h"

namespace platform::posix {
namespace {

bool ReadFully(int fd, uint64_t fileSize, uint64_t offset, void* out, size_t length) {
  if (offset > fileSize || length > fileSize - offset) return false;
  auto* bytes = static_cast<char*>(out);
  while (length > 0) {
    const ssize_t got = pread(fd, bytes, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<size_t>(got);
  }
  return true;
}

std::optional<FileVersionWords> ReadNote(int fd, const struct stat& info) {
  const auto size = static_cast<uint64_t>(info.st_size);
  return elf::ReadVersionNote([fd, size](uint64_t offset, void* out, size_t length) {
    return ReadFully(fd, size, offset, out, length);
  });
}

FileVersionCache& ProcessCache() {
  static FileVersionCache* cache = new FileVersionCache;  // never destroyed: used up to exit
  return *cache;
}

}  // namespace

std::optional<FileVersionWords> ReadElfFileVersion(const std::string& path) {
  return ProcessCache().Get(path, ReadNote);
}

void SettleFileVersionWatches() { ProcessCache().Settle(); }

}  // namespace platform::posix
