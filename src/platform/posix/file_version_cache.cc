// One stat decides whether a kept answer still describes the file; only a
// changed or new file is opened, and only a changed or new one is read.
#include "platform/posix/file_version_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform::posix {

FileIdentity FileIdentity::Of(const struct stat& info) {
  return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                      static_cast<int64_t>(info.st_mtim.tv_sec),
                      static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

StatusTime StatusTime::Of(const struct stat& info) {
  return StatusTime{static_cast<int64_t>(info.st_ctim.tv_sec),
                    static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

const FileVersionCache::Entry* FileVersionCache::Find(const std::string& path,
                                                      const FileIdentity& identity) const {
  for (const Entry& entry : entries_)
    if (entry.path == path && entry.identity == identity) return &entry;
  return nullptr;
}

void FileVersionCache::Store(Entry entry) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&entry](const Entry& e) { return e.path == entry.path; }),
                 entries_.end());
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back(std::move(entry));
}

std::optional<FileVersionWords> FileVersionCache::Get(const std::string& path,
                                                      const Reader& read) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::optional<Entry> readBefore;  // a readable file whose status alone changed
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (const Entry* kept = Find(path, FileIdentity::Of(info))) {
      if (kept->status == StatusTime::Of(info)) return kept->readable ? kept->version : std::nullopt;
      if (kept->readable) readBefore = *kept;
    }
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    std::lock_guard<std::mutex> hold(lock_);
    Store(Entry{path, FileIdentity::Of(info), StatusTime::Of(info), false, std::nullopt});
    return std::nullopt;
  }
  std::optional<FileVersionWords> version;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular)
    version = readBefore && readBefore->identity == FileIdentity::Of(info) ? readBefore->version
                                                                            : read(fd, info);
  close(fd);
  if (!regular) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock_);
  Store(Entry{path, FileIdentity::Of(info), StatusTime::Of(info), true, version});
  return version;
}

}  // namespace platform::posix
