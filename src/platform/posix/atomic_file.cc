// Reading whole files, and replacing them by temp file, fsync and rename so
// that neither a crash nor a full disk leaves a half-written file behind.
#include "platform/posix/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace platform::posix {
namespace {

// Replacement runs in a fixed order: resolve the link, fill and sync a temporary file, rename it
// over the target, sync the folder. Renaming before the data is on disk could leave the name
// pointing at incomplete content after a crash. RemoveStaleTemporaries derives target and prefix
// with the same helpers as ReplaceFileAtomically, so the naming must change in both together.
// Reading is separate and works on one open descriptor from check to last byte.
constexpr size_t kTemporarySuffixLength = 6;  // the XXXXXX of mkostemp

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    // A write may take just part of the content, and the loop goes on with the rest; a result of
    // zero counts as failure, so the loop cannot spin.
    if (written <= 0) return false;
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The file a write lands in: the target of a symbolic link, else the path.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  // A link whose target does not exist cannot be resolved; the rename then replaces the link
  // itself.
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/conf" the slash is at 0 and an empty substring would name no folder, so the root is
  // returned.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "." + base + "." : the start of every temporary name for that base.
std::string TemporaryPrefix(const std::string& base) { return std::string(".").append(base).append("."); }

// The rename is a change to the folder, so the folder needs its own fsync to make it durable.
// Errors are ignored because the new file is already in place.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Fills the temporary file: content, the old file's permissions, fsync.
bool FillTemporary(int fd, const std::string& target, std::string_view content) {
  struct stat old {};
  // mkostemp creates the file readable and writable by its owner alone; without an old file to
  // copy permissions from, it stays that way.
  if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) return false;
  return WriteAll(fd, content) && fsync(fd) == 0;
}

FileStamp StampFrom(const struct stat& info) {
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

// Reads up to kMaxFileBytes + 1 bytes, so a file that grows past the cap
// while it is read is seen to be too large.
ReadStatus ReadOpenFile(int fd, std::string& content) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadStatus::Failed;
    if (got == 0) return ReadStatus::Read;
    content.append(buffer, static_cast<size_t>(got));
    if (content.size() > kMaxFileBytes) return ReadStatus::Refused;
  }
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  // With prefix ".conf." the name ".conf.a1B2c3" passes and ".conf.bak" does not.
  if (name.size() != prefix.size() + kTemporarySuffixLength || name.substr(0, prefix.size()) != prefix)
    return false;
  for (const char c : name.substr(prefix.size()))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& content, FileStamp* stamp) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
    // ENXIO is what opening a socket file gives, so it counts as the wrong kind of file and not as
    // a read error.
    return errno == ENXIO || errno == EWOULDBLOCK ? ReadStatus::Refused : ReadStatus::Failed;
  }
  struct stat info {};
  ReadStatus status = ReadStatus::Failed;
  if (fstat(fd, &info) == 0) {
    // Examines the open descriptor, so the file checked is the file read even if the path is
    // replaced meanwhile.
    const bool refused = !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kMaxFileBytes;
    status = refused ? ReadStatus::Refused : ReadOpenFile(fd, content);
  }
  close(fd);
  if (status != ReadStatus::Read) content.clear();
  // The stamp was taken before reading, so a change made during the read can still show up against
  // a later StampOf.
  if (status == ReadStatus::Read && stamp) *stamp = StampFrom(info);
  return status;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return StampFrom(info);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::string target = WriteTarget(path);
  const std::string folder = FolderOf(target);
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  std::string temporary = folder + "/" + TemporaryPrefix(BaseOf(target)) + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool filled = FillTemporary(fd, target, content);
  // close can report a late write error, so its result decides too whether the rename happens.
  const bool closed = close(fd) == 0;
  if (!filled || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

int RemoveStaleTemporaries(const std::string& path, int64_t minAgeSeconds) {
  const std::string target = WriteTarget(path);
  const std::string prefix = TemporaryPrefix(BaseOf(target));
  const int folderFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  // On success the stream owns folderFd and closedir closes it; just the failure path closes it
  // directly.
  DIR* folder = fdopendir(folderFd);
  if (!folder) {
    close(folderFd);
    return 0;
  }
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  int removed = 0;
  while (const dirent* entry = readdir(folder)) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    struct stat info {};
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    // A young file may belong to a replacement still running in another process. With a minimum of
    // 3600, one modified 600 seconds ago stays.
    if (now - static_cast<int64_t>(info.st_mtim.tv_sec) < minAgeSeconds) continue;
    if (unlinkat(folderFd, entry->d_name, 0) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}

}  // namespace platform::posix
