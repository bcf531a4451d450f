// The worker pool: heap order of equal priorities, the idle wait, tasks
// queued before the start, throwing tasks, destruction with work left, and
// where and when tasks that have run are destroyed.
#include "core/thread_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/debug_log.h"

namespace {

using ::testing::ElementsAreArray;

// A limit that a test never reaches unless the wait misses its wake-up.
constexpr uint32_t kNeverMs = 60000;
constexpr auto kFarBelowNever = std::chrono::seconds(20);

// Records the order in which tasks ran; tasks write from the worker.
class Journal {
 public:
  void Add(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.push_back(id);
  }
  std::vector<int> Ids() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> ids_;
};

// Occupies the worker until Release, so that later tasks wait together.
class Gate {
 public:
  ThreadPool::Fn Task() {
    return [this] {
      entered_.set_value();
      released_.get_future().wait();
    };
  }
  void WaitEntered() { entered_.get_future().wait(); }
  void Release() { released_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> released_;
};

template <class Body>
std::chrono::steady_clock::duration Elapsed(Body body) {
  const auto begin = std::chrono::steady_clock::now();
  body();
  return std::chrono::steady_clock::now() - begin;
}

struct HeapOrderCase {
  int queued;
  std::vector<int> order;
};

class ThreadPoolHeapOrder : public ::testing::TestWithParam<HeapOrderCase> {};

TEST_P(ThreadPoolHeapOrder, EqualPrioritiesLeaveTheHeapInItsOwnOrder) {
  ThreadPool pool;
  Journal journal;
  Gate gate;
  pool.start();
  pool.addTask(gate.Task());
  gate.WaitEntered();
  for (int id = 1; id <= GetParam().queued; ++id) pool.addTask([&journal, id] { journal.Add(id); });
  gate.Release();
  pool.waitIdle(kNeverMs);
  EXPECT_THAT(journal.Ids(), ElementsAreArray(GetParam().order));
}

INSTANTIATE_TEST_SUITE_P(Queued, ThreadPoolHeapOrder,
                         ::testing::Values(HeapOrderCase{1, {1}}, HeapOrderCase{2, {1, 2}},
                                           HeapOrderCase{3, {1, 2, 3}},
                                           HeapOrderCase{4, {1, 3, 2, 4}},
                                           HeapOrderCase{5, {1, 3, 5, 2, 4}},
                                           HeapOrderCase{7, {1, 3, 6, 7, 5, 2, 4}}));

TEST(ThreadPoolWaitIdle, EmptyQueueReturnsAtOnce) {
  ThreadPool pool;
  pool.start();
  EXPECT_LT(Elapsed([&] { EXPECT_TRUE(pool.waitIdle(kNeverMs)); }), kFarBelowNever);
  ThreadPool idle;
  EXPECT_LT(Elapsed([&] { EXPECT_TRUE(idle.waitIdle(kNeverMs)); }), kFarBelowNever);
}

TEST(ThreadPoolWaitIdle, ZeroLimitWithWorkQueuedReturnsAtOnce) {
  ThreadPool pool;
  bool ran = false;
  pool.addTask([&ran] { ran = true; });
  EXPECT_FALSE(pool.waitIdle(0));
  EXPECT_FALSE(ran);
}

TEST(ThreadPoolWaitIdle, ReturnsWhenTheLastTaskEnds) {
  ThreadPool pool;
  Journal journal;
  Gate gate;
  pool.start();
  pool.addTask(gate.Task());
  gate.WaitEntered();
  for (int id = 1; id <= 3; ++id) pool.addTask([&journal, id] { journal.Add(id); });
  std::vector<int> seenAtReturn;
  bool idle = false;
  std::thread waiter([&] {
    idle = pool.waitIdle(kNeverMs);
    seenAtReturn = journal.Ids();
  });
  gate.Release();
  const auto elapsed = Elapsed([&] { waiter.join(); });
  EXPECT_TRUE(idle);
  EXPECT_EQ(seenAtReturn.size(), 3u);
  EXPECT_LT(elapsed, kFarBelowNever);
}

// The last task may end at any point of the wait's first look at the queue;
// every interleaving must still end the wait when the queue drains.
TEST(ThreadPoolWaitIdle, NeverMissesTheEndOfAShortTask) {
  ThreadPool pool;
  pool.start();
  const auto elapsed = Elapsed([&] {
    for (int round = 0; round < 300; ++round) {
      int done = 0;
      pool.addTask([&done] { done = 1; });
      pool.waitIdle(kNeverMs);
      ASSERT_EQ(done, 1) << "round " << round;
    }
  });
  EXPECT_LT(elapsed, kFarBelowNever);
}

TEST(ThreadPool, TaskQueuedBeforeStartRunsAfterIt) {
  ThreadPool pool;
  bool ran = false;
  pool.addTask([&ran] { ran = true; });
  EXPECT_FALSE(pool.isRunning());
  pool.start();
  EXPECT_TRUE(pool.isRunning());
  pool.waitIdle(kNeverMs);
  EXPECT_TRUE(ran);
}

TEST(ThreadPool, ThrowingTaskIsDroppedAndTheWorkerGoesOn) {
  ThreadPool pool;
  Journal journal;
  pool.start();
  pool.addTask([&journal] {
    journal.Add(1);
    throw std::runtime_error("composition failed");
  });
  pool.addTask([&journal] { journal.Add(2); });
  pool.waitIdle(kNeverMs);
  pool.addTask([&journal] { journal.Add(3); });
  pool.waitIdle(kNeverMs);
  EXPECT_THAT(journal.Ids(), ElementsAreArray({1, 2, 3}));
}

TEST(ThreadPool, HeldDispatchQueuesEverythingBeforeTheFirstTaskRuns) {
  ThreadPool pool;
  Journal journal;
  pool.start();
  pool.HoldDispatch(true);
  for (int id = 1; id <= 5; ++id) pool.addTask([&journal, id] { journal.Add(id); });
  pool.HoldDispatch(false);
  pool.waitIdle(kNeverMs);
  EXPECT_THAT(journal.Ids(), ElementsAreArray({1, 3, 5, 2, 4}));
}

TEST(ThreadPool, EmptyTaskIsSkippedAndTheWorkerGoesOn) {
  ThreadPool pool;
  Journal journal;
  pool.start();
  pool.addTask(ThreadPool::Fn());
  pool.addTask([&journal] { journal.Add(1); });
  pool.waitIdle(kNeverMs);
  EXPECT_THAT(journal.Ids(), ElementsAreArray({1}));
}

TEST(ThreadPool, AcceptsMoveOnlyTasksAndDestroysThemAfterRunning) {
  ThreadPool pool;
  auto owned = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owned;
  int seen = 0;
  pool.addTask([value = std::make_unique<std::shared_ptr<int>>(std::move(owned)), &seen]() mutable {
    seen = **value;
  });
  pool.start();
  pool.waitIdle(kNeverMs);
  EXPECT_EQ(seen, 7);
  EXPECT_TRUE(watch.expired());
}

TEST(ThreadPool, DestructionDropsQueuedTasksUnrun) {
  auto owned = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owned;
  bool ran = false;
  {
    ThreadPool pool;
    pool.addTask([owned = std::move(owned), &ran] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
}

TEST(ThreadPool, StopEndsTheWorkerAndDestructionAfterStopIsSafe) {
  ThreadPool pool;
  pool.start();
  pool.stop();
  EXPECT_FALSE(pool.isRunning());
}

// Counts its destruction and records the thread it happened on.
class Tracked {
 public:
  struct Log {
    std::atomic<int> destroyed{0};
    std::mutex mutex;
    std::vector<std::thread::id> threads;
  };
  explicit Tracked(Log& log) : log_(&log) {}
  Tracked(Tracked&& other) noexcept : log_(std::exchange(other.log_, nullptr)) {}
  Tracked(const Tracked&) = delete;
  ~Tracked() {
    if (!log_) return;
    {
      std::lock_guard<std::mutex> lock(log_->mutex);
      log_->threads.push_back(std::this_thread::get_id());
    }
    ++log_->destroyed;
  }

 private:
  Log* log_;
};

// A task's memory belongs to the thread that posted it, so a task that has
// run is destroyed there: by the next post, or by the wait.
TEST(ThreadPoolRetired, ARunTaskIsDestroyedByTheNextPostOnThePostingThread) {
  ThreadPool pool;
  Tracked::Log log;
  std::promise<void> nextRan;
  pool.start();
  pool.addTask([tracked = Tracked(log)] {});
  // The worker hands the first task back before it takes the second, so
  // the post after the second has run finds it, if the second did not.
  pool.addTask([&nextRan] { nextRan.set_value(); });
  nextRan.get_future().wait();
  pool.addTask([] {});
  ASSERT_EQ(log.destroyed.load(), 1);
  EXPECT_EQ(log.threads[0], std::this_thread::get_id());
  pool.waitIdle(kNeverMs);
}

TEST(ThreadPoolRetired, TheWaitDestroysWhatRanOnItsOwnThread) {
  ThreadPool pool;
  Tracked::Log log;
  Gate gate;
  pool.start();
  pool.addTask(gate.Task());
  gate.WaitEntered();
  for (int i = 0; i < 3; ++i) pool.addTask([tracked = Tracked(log)] {});
  std::thread::id waiterId;
  std::thread waiter([&] {
    waiterId = std::this_thread::get_id();
    EXPECT_TRUE(pool.waitIdle(kNeverMs));
    EXPECT_EQ(log.destroyed.load(), 3);
  });
  gate.Release();
  waiter.join();
  std::lock_guard<std::mutex> lock(log.mutex);
  ASSERT_EQ(log.threads.size(), 3u);
  for (const std::thread::id id : log.threads) EXPECT_EQ(id, waiterId);
}

// With no post to hand them to, the worker keeps a few run tasks and
// destroys the rest itself, so a burst that ends leaves no burst in memory.
TEST(ThreadPoolRetired, WithoutPostsTheWorkerKeepsOnlyAFewRunTasks) {
  constexpr int kTasks = 64;
  constexpr int kKeptAtMost = 16;
  ThreadPool pool;
  Tracked::Log log;
  std::atomic<int> ran{0};
  std::promise<void> allRan;
  pool.start();
  pool.HoldDispatch(true);
  for (int i = 0; i < kTasks; ++i)
    pool.addTask([tracked = Tracked(log), &ran, &allRan] {
      if (++ran == kTasks) allRan.set_value();
    });
  pool.HoldDispatch(false);
  allRan.get_future().wait();
  // The last task is still running; of the others at most kKeptAtMost wait.
  EXPECT_GE(log.destroyed.load(), kTasks - 1 - kKeptAtMost);
  EXPECT_TRUE(pool.waitIdle(kNeverMs));
  EXPECT_EQ(log.destroyed.load(), kTasks);
}

// The worker takes tasks while another thread posts as fast as it can:
// every task runs exactly once and the wait sees the last one end.
TEST(ThreadPool, PostsRacingTheWorkerLoseNoTask) {
  constexpr int kTasks = 20000;
  ThreadPool pool;
  std::vector<int> runs(kTasks, 0);  // written by the worker only
  pool.start();
  std::thread poster([&] {
    for (int id = 0; id < kTasks; ++id) pool.addTask([&runs, id] { ++runs[id]; });
  });
  poster.join();
  ASSERT_TRUE(pool.waitIdle(kNeverMs));
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), kTasks);
}

TEST(ThreadPool, WritesItsTwoLinesToTheDebugLogAndNothingToStandardOutput) {
  std::mutex lock;
  std::vector<std::string> lines;
  platform::debug_log::SetSinkForTesting([&](std::string_view line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.emplace_back(line);
  });
  testing::internal::CaptureStdout();
  {
    ThreadPool pool;
    pool.start();
    pool.addTask([] {});
    pool.waitIdle(kNeverMs);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  platform::debug_log::SetSinkForTesting(nullptr);
  EXPECT_EQ("", out);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("start...", lines[0]);
  const std::string prefix = "ThreadPool::take() tid=";
  const std::string suffix = " start";
  ASSERT_GT(lines[1].size(), prefix.size() + suffix.size()) << lines[1];
  EXPECT_EQ(prefix, lines[1].substr(0, prefix.size())) << lines[1];
  EXPECT_EQ(suffix, lines[1].substr(lines[1].size() - suffix.size())) << lines[1];
  const std::string tid = lines[1].substr(prefix.size(), lines[1].size() - prefix.size() - suffix.size());
  EXPECT_TRUE(std::all_of(tid.begin(), tid.end(), [](char c) { return c >= '0' && c <= '9'; })) << lines[1];
}

}  // namespace
