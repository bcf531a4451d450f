// The watch thread waits in poll on the inotify queue, the process's mount
// table and a wake-up descriptor; it drains the queue under the lock that
// Settle takes too, so after Settle every event queued before it is counted.
#include "platform/posix/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::posix {
namespace {

// A file's content, size, times, mode and its going away.
constexpr uint32_t kFileEvents =
    IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW;
// A folder's entries (a name made, renamed over or removed) and the
// folder's own mode or place.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB |
                                   IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// File systems whose every change passes through this kernel (linux/magic.h).
constexpr long kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0xE0F5E1E2,  // erofs
    0x73717368,  // squashfs
    0x794C7630,  // overlayfs
    0x2FC12FC1,  // zfs
    0xCA451A4E,  // bcachefs
    0x4D44,      // msdos, vfat
    0x2011BAB0,  // exfat
    0x9660,      // iso9660
};

std::atomic<unsigned> processForks{0};

void CountFork() { processForks.fetch_add(1, std::memory_order_relaxed); }

class SystemCalls : public WatchCalls {
 public:
  int Open() override { return inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
  int Add(int fd, const std::string& path, uint32_t mask) override {
    return inotify_add_watch(fd, path.c_str(), mask);
  }
  void Remove(int fd, int watch) override { inotify_rm_watch(fd, watch); }
  bool LocalFileSystem(const std::string& path) override {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0) return false;
    for (const long type : kLocalFileSystems)
      if (static_cast<long>(info.f_type) == type) return true;
    return false;
  }
};

// The parts of an absolute path without "." or empty ones; nullopt for a
// relative path, one with "..", or "/".
std::optional<std::vector<std::string>> Parts(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> parts;
  size_t at = 1;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

void ReadToEnd(int fd) {
  char buffer[4096];
  if (lseek(fd, 0, SEEK_SET) != 0) return;
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
  }
}

}  // namespace

WatchCalls& SystemWatchCalls() {
  static SystemCalls* calls = new SystemCalls;  // never destroyed: used up to exit
  return *calls;
}

FileWatch::FileWatch(WatchCalls& calls) : calls_(calls) {}

FileWatch::~FileWatch() {
  if (Forked()) {
    if (thread_.joinable()) thread_.detach();  // the parent's thread: not in this process
    return;
  }
  const uint64_t one = 1;
  if (thread_.joinable()) {
    if (write(wake_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
      thread_.detach();  // cannot be told to stop: leaves its descriptors open
      return;
    }
    thread_.join();
  }
  for (const int fd : {inotify_, mounts_, wake_})
    if (fd >= 0) close(fd);
}

bool FileWatch::Unchanged(uint64_t generation) const {
  return generation_.load(std::memory_order_acquire) == generation &&
         !broken_.load(std::memory_order_relaxed) && !Forked();
}

void FileWatch::Break() {
  broken_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

bool FileWatch::Start() {
  if (started_.load(std::memory_order_relaxed)) return !broken_.load(std::memory_order_relaxed);
  static const int registered = pthread_atfork(nullptr, nullptr, CountFork);
  forks_.store(processForks.load(std::memory_order_relaxed), std::memory_order_relaxed);
  started_.store(true, std::memory_order_release);
  inotify_ = calls_.Open();
  mounts_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (registered != 0 || inotify_ < 0 || mounts_ < 0 || wake_ < 0) {
    Break();
    return false;
  }
  // The thread takes none of the host's signals.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread(&FileWatch::Run, this);
  } catch (const std::system_error&) {
    Break();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return !broken_.load(std::memory_order_relaxed);
}

std::optional<PathWatches> FileWatch::Arm(const std::string& path) {
  const std::optional<std::vector<std::string>> parts = Parts(path);
  if (!parts || broken_.load(std::memory_order_relaxed) || Forked()) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock_);
  if (!Start()) return std::nullopt;
  PathWatches watches;
  for (const std::string& name : *parts) {
    ++names_[name];
    watches.names.push_back(name);
  }
  std::string at = "/";
  bool watched = true;
  for (size_t i = 0; i <= parts->size() && watched; ++i) {
    const bool file = i == parts->size();
    const int id = calls_.LocalFileSystem(at) ? calls_.Add(inotify_, at, file ? kFileEvents : kFolderEvents) : -1;
    watched = id >= 0;
    if (watched) {
      ++holds_[id];
      watches.ids.push_back(id);
    }
    if (!file) at += (i == 0 ? "" : "/") + (*parts)[i];
  }
  struct stat info {};
  if (watched && (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) watched = false;
  if (watched) return watches;
  Drop(watches);
  return std::nullopt;
}

void FileWatch::Drop(const PathWatches& watches) {
  for (const int id : watches.ids) {
    if (--holds_[id] != 0) continue;
    holds_.erase(id);
    calls_.Remove(inotify_, id);
  }
  for (const std::string& name : watches.names)
    if (--names_[name] == 0) names_.erase(name);
}

void FileWatch::Release(const PathWatches& watches) {
  if (Forked()) return;  // the parent's watches
  std::lock_guard<std::mutex> hold(lock_);
  Drop(watches);
}

bool FileWatch::Forked() const {
  return started_.load(std::memory_order_acquire) &&
         processForks.load(std::memory_order_relaxed) != forks_.load(std::memory_order_relaxed);
}

void FileWatch::Settle() {
  std::lock_guard<std::mutex> hold(lock_);
  if (started_.load(std::memory_order_relaxed) && !broken_.load(std::memory_order_relaxed) && !Forked())
    Drain();
}

void FileWatch::Drain() {
  alignas(inotify_event) char buffer[4096];
  bool seen = false;
  while (true) {
    const ssize_t got = read(inotify_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      Break();
      return;
    }
    for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // An event of a watched file or folder itself, an overflow, a removed
      // watch, or an entry named on some watched path.
      if (event->len == 0 || (event->mask & IN_Q_OVERFLOW) != 0 ||
          names_.count(std::string(event->name, strnlen(event->name, event->len))) != 0)
        seen = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
  if (seen) generation_.fetch_add(1, std::memory_order_acq_rel);
}

void FileWatch::Run() {
  pollfd fds[] = {{inotify_, POLLIN, 0}, {mounts_, POLLPRI, 0}, {wake_, POLLIN, 0}};
  while (true) {
    const int ready = poll(fds, 3, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[2].revents != 0) break;
    if ((fds[1].revents & (POLLPRI | POLLERR)) != 0) {
      generation_.fetch_add(1, std::memory_order_acq_rel);
      ReadToEnd(mounts_);
    }
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
    if ((fds[0].revents & POLLIN) != 0) {
      std::lock_guard<std::mutex> hold(lock_);
      Drain();
    }
  }
  if (fds[2].revents == 0) Break();
}

}  // namespace platform::posix
