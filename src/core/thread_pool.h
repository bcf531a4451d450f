// The reporter's single worker thread and its priority queue of tasks.
// The UI thread starts it, adds tasks and may wait, with a limit, until the
// queue has drained; tasks run one at a time on the worker.
#ifndef TALLYHAWK_CORE_THREAD_POOL_H
#define TALLYHAWK_CORE_THREAD_POOL_H

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class ThreadPool {
 public:
  // A move-only callable without arguments or result.
  class Fn {
   public:
    Fn() = default;
    template <class F>
      requires(!std::is_same_v<std::decay_t<F>, Fn>)
    Fn(F f) : impl_(std::make_unique<Impl<F>>(std::move(f))) {}
    // An empty Fn does nothing.
    void operator()() {
      if (impl_) impl_->Run();
    }
    explicit operator bool() const { return impl_ != nullptr; }
    // Hints to the processor, for the task that runs next: start loading the
    // callable itself, or, once that is loaded, what it will read (a
    // callable with a Prefetch() member says what). Neither changes anything.
    void Prefetch() const {
      const char* at = reinterpret_cast<const char*>(impl_.get());
      if (at)
        for (size_t offset = 0; offset < kPrefetchBytes; offset += 64) __builtin_prefetch(at + offset);
    }
    void PrefetchData() const {
      if (impl_) impl_->PrefetchData();
    }

   private:
    static constexpr size_t kPrefetchBytes = 256;
    struct Base {
      virtual ~Base() = default;
      virtual void Run() = 0;
      virtual void PrefetchData() const = 0;
    };
    template <class F>
    struct Impl : Base {
      explicit Impl(F fn) : f(std::move(fn)) {}
      void Run() override { f(); }
      void PrefetchData() const override {
        if constexpr (requires(const F& g) { g.Prefetch(); }) f.Prefetch();
      }
      F f;
    };
    std::unique_ptr<Base> impl_;
  };

  ThreadPool() = default;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Stops the worker if it runs; tasks still queued are destroyed unrun.
  ~ThreadPool();

  // UI thread, while isRunning() is false. Writes "start..." to the debug
  // log here and "ThreadPool::take() tid=<id> start" from the new worker.
  // Throws the system's error when
  // the thread cannot be made; the pool is then not running, so the next
  // post tries again.
  void start();
  // Takes no lock: a post asks this before it queues its task, so the task's
  // push is the post's one locked step.
  bool isRunning() const { return running.load(std::memory_order_acquire); }
  // Queues `fn` with priority 2 and wakes the worker. Any thread. Destroys,
  // on the calling thread, the tasks the worker has run since the last call.
  void addTask(Fn fn);
  // Waits for a running task to finish, then at most `limitMs` until the
  // queue is empty and no task runs. True when it is, false when the limit
  // passed with tasks still queued or running. Either way every task that
  // had ended by then is destroyed when it returns.
  bool waitIdle(uint32_t limitMs);
  // Ends the worker after its current task and joins it. Not from a task.
  void stop();
  // True on the worker thread, where waitIdle would wait for itself.
  bool onWorker() const { return workerId.load() == std::this_thread::get_id(); }

  // While held, this pool's worker takes no task. A host that replays a
  // recorded session holds dispatch while it acts, so every task of one
  // action waits in the queue together and leaves it in the same order on
  // every run. Off by default; any thread.
  void HoldDispatch(bool hold);

 private:
  struct Task {
    int32_t priority;
    Fn fn;
  };
  // Tasks run and not yet destroyed. A task is built by the posting thread,
  // so its memory is that thread's allocator's: freed on the worker, every
  // free would take that allocator's lock while the poster allocates the
  // next task, and the two threads would wait for each other once per free.
  // The worker hands its tasks back instead, and the next addTask or
  // waitIdle destroys them on its own thread. When the array is full (no
  // post for a while), the worker destroys a task itself.
  static constexpr size_t kRetiredLimit = 16;
  using Retired = std::array<Fn, kRetiredLimit>;

  void take();
  void runOne(Fn& fn);
  // Moves the retired tasks into `out`; the caller holds queueMutex and
  // destroys `out` after unlocking it.
  void takeRetired(Retired& out);
  // Moves arrived[from...] into the heap and returns how many of `arrived`
  // are in it. When the heap cannot grow for want of memory the rest stay
  // in `arrived`: the worker takes them in the order posted once the heap
  // is empty, and tries again before it takes anything newer.
  size_t placeArrived(std::vector<Task>& arrived, size_t from);
  // Heap operations on `tasks`; worker thread only. pushTask leaves `task`
  // as it was when the heap cannot grow.
  void pushTask(Task&& task);
  Task popTask();
  void siftUp(size_t hole, Task task);

  std::vector<std::thread> threads;  // UI thread only
  // Binary heap, smallest priority on top; the worker's alone (and the
  // destructor's, after the worker ended).
  std::vector<Task> tasks;
  std::vector<Task> incoming;  // queueMutex: added, in order, not yet in the heap
  std::mutex queueMutex;
  std::mutex runMutex;  // held by the worker while a task runs
  std::condition_variable taskAvailable;
  std::condition_variable idleChanged;  // signalled when the worker goes idle
  // Written under queueMutex (the worker's wait reads it there), read also
  // without it by isRunning.
  std::atomic<bool> running{false};
  size_t unfinished = 0;                // queueMutex: tasks added and not ended (queued or running)
  bool dispatchHeld = false;            // queueMutex
  Retired retired;                      // queueMutex; the first retiredCount are tasks
  // Written under queueMutex; the worker also reads it without the lock to
  // decide whether a task it has run fits (only others lower it meanwhile).
  std::atomic<size_t> retiredCount{0};
  std::atomic<std::thread::id> workerId{};  // set by the worker as it starts
};

#endif
