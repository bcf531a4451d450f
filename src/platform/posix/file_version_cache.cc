// A kept answer whose watch saw nothing is given as it is. Otherwise one stat
// decides whether it still describes the file; only a changed or new file is
// opened, and only a changed or new one is read. The watch is made before
// that stat, so any change after the stat is counted.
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

FileVersionCache::~FileVersionCache() {
  for (const Entry& entry : entries_)
    if (entry.watches) watch_.Release(*entry.watches);
}

const FileVersionCache::Entry* FileVersionCache::Find(const std::string& path) const {
  for (const Entry& entry : entries_)
    if (entry.path == path) return &entry;
  return nullptr;
}

// With lock_ held, except that no entry may be erased without releasing its watches, which
// FileWatch counts per holder.
void FileVersionCache::Drop(std::vector<Entry>::iterator entry) {
  if (entry->watches) watch_.Release(*entry->watches);
  entries_.erase(entry);
}

// The same path goes first, so renewing one of 16 entries evicts no other; a 17th path evicts the
// front. Pointers from Find are invalid afterwards.
void FileVersionCache::Store(Entry entry) {
  const auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&entry](const Entry& e) { return e.path == entry.path; });
  if (same != entries_.end()) Drop(same);
  if (entries_.size() >= kCapacity) Drop(entries_.begin());
  entries_.push_back(std::move(entry));
}

std::optional<FileVersionWords> FileVersionCache::Get(const std::string& path,
                                                      const Reader& read) {
  bool refused = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (const Entry* kept = Find(path)) {
      if (kept->watches && watch_.Unchanged(kept->generation))
        return kept->readable ? kept->version : std::nullopt;
      refused = kept->refused;
    }
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Read before the stat that the entry will describe: if this gives 7 and a change is counted as
  // 8 meanwhile, the entry is stored with 7 and the next Get asks the file again.
  const uint64_t generation = watch_.Generation();
  std::optional<PathWatches> watches;
  if (!refused) {
    watches = watch_.Arm(path);
    refused = !watches;
    // The first stat predates the watch, so a change between the two would go unnoticed without
    // this second one.
    if (watches && (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
      watch_.Release(*watches);
      return std::nullopt;
    }
  }
  std::optional<Entry> readBefore;  // a readable file whose status alone changed
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Looked up again because another thread may have replaced or dropped the entry while the lock
    // was free.
    const Entry* kept = Find(path);
    if (kept && kept->identity == FileIdentity::Of(info)) {
      if (kept->status == StatusTime::Of(info)) {
        const std::optional<FileVersionWords> answer = kept->readable ? kept->version : std::nullopt;
        if (!watches && !kept->watches) return answer;  // not watched: nothing to renew
        // A copy, since Store drops the kept entry. Its old watches are released only after the
        // new ones were armed, so shared inotify watches stay in place.
        Entry renewed = *kept;
        renewed.watches = std::move(watches);
        renewed.generation = generation;
        renewed.refused = refused;
        Store(std::move(renewed));
        return answer;
      }
      // The content is taken as unchanged but access may not be, so the version is reused only if
      // the open below succeeds.
      if (kept->readable) readBefore = *kept;
    }
  }
  // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    std::lock_guard<std::mutex> hold(lock_);
    // Keeping the failure spares further opens until the identity or status time moves.
    Store(Entry{path, FileIdentity::Of(info), StatusTime::Of(info), false, std::nullopt,
                std::move(watches), generation, refused});
    return std::nullopt;
  }
  std::optional<FileVersionWords> version;
  // `info` now describes the file really opened, which may have replaced the one seen by stat; the
  // kept version must match this identity.
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular)
    version = readBefore && readBefore->identity == FileIdentity::Of(info) ? readBefore->version
                                                                            : read(fd, info);
  close(fd);
  if (!regular) {
    // No entry will own these watches, so they are released here.
    if (watches) watch_.Release(*watches);
    return std::nullopt;
  }
  std::lock_guard<std::mutex> hold(lock_);
  Store(Entry{path, FileIdentity::Of(info), StatusTime::Of(info), true, version,
              std::move(watches), generation, refused});
  return version;
}

}  // namespace platform::posix
