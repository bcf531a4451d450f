// The worker pool: one thread taking tasks from a binary heap. A task that
// throws is dropped and the worker goes on; waitIdle watches "queue empty
// and nothing running" under the queue lock, so it cannot miss the moment
// the last task ends, nor take a task just taken off the queue for done.
// The worker ends a task and takes the next under one hold of that lock.
#include "core/thread_pool.h"

#include <chrono>
#include <string>

#include "platform/debug_log.h"
#include "platform/thread_id.h"

namespace {
constexpr int32_t kTaskPriority = 2;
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
  std::lock_guard<std::mutex> lock(queueMutex);
  pushTask(Task{kTaskPriority, std::move(fn)});
  taskAvailable.notify_one();
  takeRetired(done);
}

void ThreadPool::take() {
  workerId.store(std::this_thread::get_id());
  platform::debug_log::Line("ThreadPool::take() tid=" + std::to_string(platform::CurrentThreadId()) +
                            " start");
  Fn fn;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(queueMutex);
      if (taskRunning) {
        const size_t count = retiredCount.load(std::memory_order_relaxed);
        if (fn) {
          retired[count] = std::move(fn);
          retiredCount.store(count + 1, std::memory_order_relaxed);
        }
        taskRunning = false;
        if (tasks.empty()) idleChanged.notify_all();
      }
      taskAvailable.wait(lock, [this] { return (!tasks.empty() && !dispatchHeld) || !running; });
      if (!running) return;
      fn = popTask().fn;
      taskRunning = true;
    }
    runOne(fn);
  }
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
    if (tasks.empty() && !taskRunning) return true;
  }
  Retired doneWhileWaiting;
  std::unique_lock<std::mutex> lock(queueMutex);
  const bool idle = idleChanged.wait_for(lock, std::chrono::milliseconds(limitMs),
                                         [this] { return tasks.empty() && !taskRunning; });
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

void ThreadPool::pushTask(Task task) {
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
