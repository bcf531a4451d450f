// A change signal for files whose answers the process keeps: inotify
// watches on each file and on every folder of its path (for the name that
// leads on), drained by a thread of their own that counts what it sees in a
// generation. An answer taken at generation g still holds while the
// generation is g, and reading that costs no system call.
//
// What holds: the kernel queues a change's event before the call that made
// the change returns, and the thread counts it as soon as it runs, so an
// answer misses a change only when asked within that wake-up latency;
// Settle() closes the window for a caller that must see every change
// already made. A queue overflow, a mount change of the process (mountinfo's
// POLLPRI) or a removed watch count as a change. Never watched, so asked
// every time: relative paths or ones with "..", folders or files that are
// symbolic links, files on file systems other than the local ones listed in
// file_watch.cc (a network or user-space file system raises no event for
// another machine's or the server's changes), and everything in a process
// made by fork, whose inotify queue is its parent's. Writes through a shared
// writable mapping raise no event: such a write to a watched file is seen
// only after another change.
#ifndef TALLYHAWK_PLATFORM_POSIX_FILE_WATCH_H
#define TALLYHAWK_PLATFORM_POSIX_FILE_WATCH_H

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::posix {

// The system calls a FileWatch makes, a seam for tests.
class WatchCalls {
 public:
  virtual ~WatchCalls() = default;
  // A non-blocking, close-on-exec inotify descriptor; -1 when refused.
  virtual int Open() = 0;
  // inotify_add_watch: the watch's number, or -1 when refused.
  virtual int Add(int fd, const std::string& path, uint32_t mask) = 0;
  virtual void Remove(int fd, int watch) = 0;
  // Whether every change of what lives at `path` raises an event here.
  virtual bool LocalFileSystem(const std::string& path) = 0;
};
WatchCalls& SystemWatchCalls();

// The watches held for one path, handed back to Release.
struct PathWatches {
  std::vector<int> ids;
  std::vector<std::string> names;  // each folder's entry on the way, and the file's
};

// Any thread. The thread starts at the first Arm; the destructor stops it.
class FileWatch {
 public:
  explicit FileWatch(WatchCalls& calls = SystemWatchCalls());
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
  // Whether nothing was seen since Generation() gave `generation`. No system call.
  bool Unchanged(uint64_t generation) const;
  // Watches `path`, its folders and their entries on the way; nullopt when
  // that cannot be done soundly (see above), then the caller asks every time.
  std::optional<PathWatches> Arm(const std::string& path);
  void Release(const PathWatches& watches);
  // Counts every event queued so far, on the calling thread.
  void Settle();

 private:
  bool Start();  // with lock_ held
  void Run();
  void Drain();
  void Break();
  void Drop(const PathWatches& watches);  // with lock_ held
  // In a process made by fork after the thread started: nothing is watched.
  bool Forked() const;

  WatchCalls& calls_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> broken_{false};
  std::atomic<bool> started_{false};
  std::atomic<unsigned> forks_{0};  // the process's fork count when started

  std::mutex lock_;  // guards what follows, and each drain
  int inotify_ = -1;
  int mounts_ = -1;
  int wake_ = -1;
  std::map<int, int> holds_;  // watch number -> paths holding it
  std::map<std::string, int> names_;  // entry name -> paths holding it
  std::thread thread_;
};

}  // namespace platform::posix

#endif
