// The kept version answers and their change signal: real inotify watches
// for the changes a host's executable meets (replaced, touched, removed,
// its folder moved), and a stand-in queue for what a real one gives only
// rarely (a refused watch, a network file system, an overflow).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/elf_image.h"
#include "platform/posix/file_version_cache.h"
#include "platform/posix/system_info_elf.h"
#include "platform/testing/temp_dir.h"

namespace {

using platform::FileVersionWords;
using platform::posix::FileVersionCache;
using platform::posix::WatchCalls;

std::string Image(uint32_t high, uint32_t low) {
  elf_image::ImageShape shape;
  shape.notes = {elf_image::VersionNote(high, low)};
  return elf_image::Build(shape);
}

std::string Text(const std::optional<FileVersionWords>& v) {
  if (!v) return "none";
  return std::to_string(v->mostSignificant >> 16) + "." + std::to_string(v->mostSignificant & 0xFFFF) + "." +
         std::to_string(v->leastSignificant >> 16) + "." + std::to_string(v->leastSignificant & 0xFFFF);
}

// Rewrites an existing file in place and keeps its inode; Install below brings in a new one.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A new file renamed over `path`, as an installer puts it.
void Install(const std::string& path, const std::string& bytes) {
  // The temporary name is in the same folder, so the rename stays within one file system and swaps
  // the file in one step. No reader can meet a half-written image at `path`.
  Write(path + ".new", bytes);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// A cache and a reader that counts its reads.
struct Asker {
  explicit Asker(WatchCalls& calls = platform::posix::SystemWatchCalls()) : cache(calls) {}
  std::string Ask(const std::string& path) {
    return Text(cache.Get(path, [this](int fd, const struct stat& info) {
      ++reads;
      std::string image(static_cast<size_t>(info.st_size), '\0');
      // A short read, for instance of a file cut since its size was taken, counts as no version.
      if (pread(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size()))
        return std::optional<FileVersionWords>();
      return platform::elf::ReadVersionNote(image);
    }));
  }
  FileVersionCache cache;
  int reads = 0;
};

struct Change {
  const char* name;
  // Gets the temporary folder and the path of the file in its app subfolder, so that a change can
  // also strike the folder above the file.
  std::function<void(const std::string& folder, const std::string& path)> make;
  const char* after;
  int reads;  // reads after the change, the first question's included
};

TEST(FileWatch, EveryChangeIsSeenAtTheNextQuestionAfterItCounted) {
  // A count of 2 means the change led to one more read; 1 means there was no file left to read. A
  // touched file is read again although its bytes are the same, because its time is part of what
  // the cache compares.
  const std::vector<Change> changes = {
      {"replaced by rename", [](const std::string&, const std::string& path) { Install(path, Image(0x00090008, 0x00070006)); },
       "9.8.7.6", 2},
      {"written in place", [](const std::string&, const std::string& path) {
         // Opened for reading and writing without truncation, so the new image goes over the old
         // one byte for byte, in the same inode and at the same size.
         std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << Image(0x00090008, 0x00070006);
       }, "9.8.7.6", 2},
      {"touched", [](const std::string&, const std::string& path) {
         const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }, "4.3.2.1", 2},
      {"removed", [](const std::string&, const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, "none", 1},
      {"its folder moved away", [](const std::string& folder, const std::string&) {
         ASSERT_EQ(std::rename((folder + "/app").c_str(), (folder + "/gone").c_str()), 0);
       }, "none", 1},
      {"its folder replaced", [](const std::string& folder, const std::string&) {
         ASSERT_EQ(mkdir((folder + "/other").c_str(), 0755), 0);
         Write(folder + "/other/host", Image(0x00050005, 0x00050005));
         ASSERT_EQ(std::rename((folder + "/app").c_str(), (folder + "/old").c_str()), 0);
         ASSERT_EQ(std::rename((folder + "/other").c_str(), (folder + "/app").c_str()), 0);
       }, "5.5.5.5", 2},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    platform::TempDir folder;
    ASSERT_EQ(mkdir((folder.Path() + "/app").c_str(), 0755), 0);
    const std::string path = folder.Path() + "/app/host";
    Write(path, Image(0x00040003, 0x00020001));
    Asker asker;
    EXPECT_EQ(asker.Ask(path), "4.3.2.1");
    EXPECT_EQ(asker.Ask(path), "4.3.2.1");
    change.make(folder.Path(), path);
    // Waits until the change has been counted; without it the next question could come before the
    // event and get the old answer.
    asker.cache.Settle();
    EXPECT_EQ(asker.Ask(path), change.after);
    // The second question must be answered without the reader, which the count below confirms.
    EXPECT_EQ(asker.Ask(path), change.after);
    EXPECT_EQ(asker.reads, change.reads);
  }
}

TEST(FileWatch, TheWatchThreadCountsAChangeByItself) {
  platform::TempDir folder;
  const std::string path = folder.Path() + "/host";
  Write(path, Image(0x00040003, 0x00020001));
  Asker asker;
  EXPECT_EQ(asker.Ask(path), "4.3.2.1");
  Install(path, Image(0x00090008, 0x00070006));
  // The thread's wake-up, waited for without Settle: a generous bound.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Until the thread has counted the event the old answer is allowed, so the loop keeps asking. If
  // the time runs out, the check after the loop reports the failure.
  while (asker.Ask(path) != "9.8.7.6" && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_EQ(asker.Ask(path), "9.8.7.6");
}

// A queue the test fills itself (a pipe), watches that are granted or
// refused, and file systems that are local or not.
class StandInCalls : public WatchCalls {
 public:
  // Non-blocking, so that reading an empty queue returns at once, as an inotify descriptor opened
  // that way does.
  StandInCalls() { EXPECT_EQ(pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0); }
  ~StandInCalls() override {
    close(ends_[0]);
    close(ends_[1]);
    if (kernel_ >= 0) close(kernel_);
  }
  // A duplicate, so the cache can close its descriptor without closing the end that this class
  // closes itself.
  int Open() override { return dup(ends_[0]); }
  int Add(int, const std::string& path, uint32_t mask) override {
    // With a kernel queue present the real call decides, with the mask passed on unchanged, so any
    // condition the mask sets on the path takes effect here too.
    if (refuse || (kernel_ >= 0 && inotify_add_watch(kernel_, path.c_str(), mask) < 0)) return -1;
    watched.push_back(path);
    // Watch numbers count up from 1 in the order granted. Post relies on this to name a watch.
    return static_cast<int>(watched.size());
  }
  // Watches granted only where the kernel grants them too (into a queue
  // nobody reads).
  void AskTheKernel() { kernel_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
  void Remove(int, int) override {}
  bool LocalFileSystem(const std::string&) override { return local; }
  // Queues one event as the kernel lays it out.
  void Post(int watch, uint32_t mask, const std::string& name = std::string()) {
    // The kernel pads a name with NULs and counts them in len. This rounds up to 16 with room for
    // at least one NUL: "host" takes 16 bytes, and a name of 16 characters takes 32.
    const size_t len = name.empty() ? 0 : (name.size() / 16 + 1) * 16;
    std::string bytes(sizeof(inotify_event) + len, '\0');
    inotify_event event{};
    event.wd = watch;
    event.mask = mask;
    event.len = static_cast<uint32_t>(len);
    std::memcpy(bytes.data(), &event, sizeof event);
    std::memcpy(bytes.data() + sizeof event, name.data(), name.size());
    // One write for the whole event. It is far below the size a pipe takes in one piece, so the
    // reader never sees part of it.
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  bool refuse = false;
  bool local = true;
  // The paths of the granted watches, in order; Remove takes none out.
  std::vector<std::string> watched;

 private:
  int ends_[2] = {-1, -1};
  int kernel_ = -1;
};

struct Signal {
  const char* name;
  bool refuse, local;
  std::function<void(StandInCalls& calls)> post;
  const char* after;  // the answer after the file was replaced
};

TEST(FileWatch, WithoutASoundWatchEveryQuestionAsksTheFile) {
  // The file is replaced in each row, but the cache hears only of the posted event. The rows count
  // on the first watch being the file's folder, which is where events with a name come from, and
  // the last being the file itself. An overflow carries watch -1 and may hide any change, so it
  // must discard what was kept.
  const std::vector<Signal> signals = {
      {"watched, no event: the kept answer, from memory", false, true, [](StandInCalls&) {}, "4.3.2.1"},
      {"an event of another name in the folder", false, true,
       [](StandInCalls& calls) { calls.Post(1, IN_CREATE, "unrelated"); }, "4.3.2.1"},
      {"an event of the file's name", false, true, [](StandInCalls& calls) { calls.Post(1, IN_MOVED_TO, "host"); },
       "9.8.7.6"},
      {"an event of the file itself", false, true,
       [](StandInCalls& calls) { calls.Post(static_cast<int>(calls.watched.size()), IN_ATTRIB); }, "9.8.7.6"},
      {"the queue overflowed", false, true, [](StandInCalls& calls) { calls.Post(-1, IN_Q_OVERFLOW); }, "9.8.7.6"},
      {"a watch removed", false, true, [](StandInCalls& calls) { calls.Post(2, IN_IGNORED); }, "9.8.7.6"},
      {"the watch refused", true, true, [](StandInCalls&) {}, "9.8.7.6"},
      {"a network or user-space file system", false, false, [](StandInCalls&) {}, "9.8.7.6"},
  };
  for (const Signal& signal : signals) {
    SCOPED_TRACE(signal.name);
    platform::TempDir folder;
    const std::string path = folder.Path() + "/host";
    Write(path, Image(0x00040003, 0x00020001));
    StandInCalls calls;
    calls.refuse = signal.refuse;
    calls.local = signal.local;
    Asker asker(calls);
    EXPECT_EQ(asker.Ask(path), "4.3.2.1");
    Install(path, Image(0x00090008, 0x00070006));
    signal.post(calls);
    asker.cache.Settle();
    EXPECT_EQ(asker.Ask(path), signal.after);
    if (signal.refuse || !signal.local) {
      EXPECT_TRUE(calls.watched.empty());
    }
  }
}

TEST(FileWatch, PathsThatCannotBeWatchedSoundlyAreAskedEveryTime) {
  platform::TempDir folder;
  ASSERT_EQ(mkdir((folder.Path() + "/real").c_str(), 0755), 0);
  Write(folder.Path() + "/real/host", Image(0x00040003, 0x00020001));
  ASSERT_EQ(symlink("real", (folder.Path() + "/link").c_str()), 0);
  ASSERT_EQ(symlink("host", (folder.Path() + "/real/alias").c_str()), 0);
  // A linked folder, a link to the file and a path with a dot-dot step: in each of them the name
  // asked for can come to mean another file without an event at the place watched.
  for (const std::string& path : {folder.Path() + "/link/host", folder.Path() + "/real/alias",
                                  folder.Path() + "/real/../real/host"}) {
    SCOPED_TRACE(path);
    StandInCalls calls;
    // The watches are real but their events go to a queue that is not read, so the cache gets no
    // hint of the change below.
    calls.AskTheKernel();
    Asker asker(calls);
    EXPECT_EQ(asker.Ask(path), "4.3.2.1");
    Install(folder.Path() + "/real/host", Image(0x00090008, 0x00070006));
    EXPECT_EQ(asker.Ask(path), "9.8.7.6") << "no event came: asked again";
    // Puts the first image back for the next path.
    Install(folder.Path() + "/real/host", Image(0x00040003, 0x00020001));
  }
}

TEST(FileWatch, AProcessMadeByForkAsksTheFile) {
  platform::TempDir folder;
  const std::string path = folder.Path() + "/host";
  Write(path, Image(0x00040003, 0x00020001));
  StandInCalls calls;
  Asker asker(calls);
  EXPECT_EQ(asker.Ask(path), "4.3.2.1");
  // The child gets a copy of the cache with its kept answer, but fork carries over only the
  // calling thread, so nothing in the child would count a change.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent's watches and thread are not this process's; no event is posted.
    Install(path, Image(0x00090008, 0x00070006));
    // Leaves without running destructors or the rest of the test program, which belong to the
    // parent. The exit code carries the result across.
    _exit(asker.Ask(path) == "9.8.7.6" ? 0 : 1);
  }
  int status = 0;
  // Waiting also ensures that the child has replaced the file before the parent asks, so the
  // parent's old answer can only be the kept one.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(asker.Ask(path), "4.3.2.1") << "no event came to the parent's stand-in queue";
}

}  // namespace
