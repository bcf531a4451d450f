// The worker pool: one thread taking tasks from a binary heap. A task that
// throws is dropped and the worker goes on; waitIdle watches "queue empty
// and nothing running" under the queue lock, so it cannot miss the moment
// the last task ends, nor take a task just taken off the queue for done.
// Posts only append to `incoming`; the worker moves what arrived into its
// heap before each take, so the heap sees the same adds and takes in the
// same order as if every post pushed onto it, while the lock is held for a
// few stores on either side. The worker ends a task and takes the next
// under one hold of the lock.
#include "core/thread_pool.h"

#include <chrono>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/debug_log.h"
#include "platform/thread_id.h"

namespace {
constexpr int32_t kTaskPriority = 2;

// Locks `mutex`, trying for a moment before blocking. The queue lock is held
// for a few stores at a time, so the other thread's hold ends within a few
// hundred cycles; blocking instead costs a sleep on this side and a wake-up
// system call on the other, each several microseconds. About 1 to 3 µs of
// tries at most, then an ordinary lock.
void LockSoon(std::mutex& mutex) {
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    if (mutex.try_lock()) return;
#if defined(__SSE2__)
    _mm_pause();
#endif
  }
  mutex.lock();
}

}  // namespace

ThreadPool::~ThreadPool() {
  if (isRunning()) stop();
}

void ThreadPool::HoldDispatch(bool hold) {
  std::lock_guard<std::mutex> lock(queueMutex);
  dispatchHeld = hold;
  if (!hold) taskAvailable.notify_all();
}

void ThreadPool::start() {
  platform::debug_log::Line("start...");
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    running = true;
  }
  try {
    threads.reserve(threads.size() + 1);
    threads.emplace_back(&ThreadPool::take, this);
  } catch (...) {
    std::lock_guard<std::mutex> lock(queueMutex);
    running = false;
    throw;
  }
}

void ThreadPool::addTask(Fn fn) {
  Retired done;
  {
    LockSoon(queueMutex);
    std::lock_guard<std::mutex> lock(queueMutex, std::adopt_lock);
    incoming.push_back(Task{kTaskPriority, std::move(fn)});
    ++unfinished;
    takeRetired(done);
  }
  // After unlocking, so that a woken worker does not block on the lock.
  taskAvailable.notify_one();
}

void ThreadPool::take() {
  workerId.store(std::this_thread::get_id());
  platform::debug_log::Line("ThreadPool::take() tid=" + std::to_string(platform::CurrentThreadId()) +
                            " start");
  std::vector<Task> arrived;  // taken from `incoming`; the first `placed` are in the heap
  size_t placed = 0;
  Fn fn;
  bool ended = false;  // a task was taken and has run since the last look at the queue
  for (;;) {
    {
      LockSoon(queueMutex);
      std::unique_lock<std::mutex> lock(queueMutex, std::adopt_lock);
      if (ended) {
        const size_t count = retiredCount.load(std::memory_order_relaxed);
        if (fn) {
          retired[count] = std::move(fn);
          retiredCount.store(count + 1, std::memory_order_relaxed);
        }
        if (--unfinished == 0) idleChanged.notify_all();
      }
      taskAvailable.wait(lock, [&] {
        return (!dispatchHeld && (placed < arrived.size() || !incoming.empty() || !tasks.empty())) ||
               !running;
      });
      if (!running) return;
      if (placed == arrived.size()) {
        arrived.clear();
        placed = 0;
        arrived.swap(incoming);
      }
    }
    placed = placeArrived(arrived, placed);
    fn = tasks.empty() ? std::move(arrived[placed++].fn) : popTask().fn;
    // A queued task was written on another core, often long ago. Its own
    // storage was asked for while the last task ran; what it points to is
    // asked for now, and the next task's storage: with equal priorities a
    // new arrival never displaces the top, so the top is next.
    fn.PrefetchData();
    if (!tasks.empty()) tasks.front().fn.Prefetch();
    ended = true;
    runOne(fn);
  }
}

size_t ThreadPool::placeArrived(std::vector<Task>& arrived, size_t from) {
  try {
    for (; from < arrived.size(); ++from) pushTask(std::move(arrived[from]));
  } catch (const std::bad_alloc&) {
  }
  return from;
}

// Runs one task under runMutex. An error ends only this task. The task is
// left for take() to retire, or destroyed here when no room is left.
void ThreadPool::runOne(Fn& fn) {
  std::lock_guard<std::mutex> hold(runMutex);
  try {
    fn();
  } catch (...) {
  }
  if (retiredCount.load(std::memory_order_relaxed) == kRetiredLimit) fn = Fn();
}

void ThreadPool::takeRetired(Retired& out) {
  const size_t count = retiredCount.load(std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) out[i] = std::move(retired[i]);
  retiredCount.store(0, std::memory_order_relaxed);
}

bool ThreadPool::waitIdle(uint32_t limitMs) {
  Retired done;
  {
    std::lock_guard<std::mutex> run(runMutex);
    std::lock_guard<std::mutex> queue(queueMutex);
    takeRetired(done);
    if (unfinished == 0) return true;
  }
  Retired doneWhileWaiting;
  std::unique_lock<std::mutex> lock(queueMutex);
  const bool idle = idleChanged.wait_for(lock, std::chrono::milliseconds(limitMs),
                                         [this] { return unfinished == 0; });
  takeRetired(doneWhileWaiting);
  return idle;
}

void ThreadPool::stop() {
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    running = false;
    taskAvailable.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  threads.clear();
}

void ThreadPool::pushTask(Task&& task) {
  tasks.emplace_back();
  siftUp(tasks.size() - 1, std::move(task));
}

// Moves `task` up from `hole` while its parent has a greater priority.
void ThreadPool::siftUp(size_t hole, Task task) {
  while (hole > 0) {
    const size_t parent = (hole - 1) / 2;
    if (tasks[parent].priority <= task.priority) break;
    tasks[hole] = std::move(tasks[parent]);
    hole = parent;
  }
  tasks[hole] = std::move(task);
}

// Takes the top out. The hole sinks to the child with the smaller priority
// (the right one on a tie) while it has two, then to a lone left child; the
// former last element fills it and moves up.
ThreadPool::Task ThreadPool::popTask() {
  Task top = std::move(tasks.front());
  Task last = std::move(tasks.back());
  tasks.pop_back();
  const size_t size = tasks.size();
  if (size == 0) return top;
  size_t hole = 0;
  while (2 * hole + 2 < size) {
    size_t child = 2 * hole + 2;
    if (tasks[child].priority > tasks[child - 1].priority) --child;
    tasks[hole] = std::move(tasks[child]);
    hole = child;
  }
  if (2 * hole + 2 == size) {
    tasks[hole] = std::move(tasks[2 * hole + 1]);
    hole = 2 * hole + 1;
  }
  siftUp(hole, std::move(last));
  return top;
}
