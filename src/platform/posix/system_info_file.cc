// A file's own version, read through bounded positioned reads (never a
// mapping, so a file truncated meanwhile gives a failed read, not a fault).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

std::optional<FileVersionWords> ReadElfFileVersion(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<FileVersionWords> version;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<uint64_t>(info.st_size);
    version = elf::ReadVersionNote([fd, size](uint64_t offset, void* out, size_t length) {
      return ReadFully(fd, size, offset, out, length);
    });
  }
  close(fd);
  return version;
}

}  // namespace platform::posix
