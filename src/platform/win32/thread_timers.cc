// Thread timers on Windows: the shared per-thread queue, woken by one
// system thread timer per thread (SetTimer(NULL, ...), re-armed for the next
// expiry), so the WM_TIMER of the host's own message loop runs the due
// timers on the thread that set them. A thread timer's callback carries no
// context, so each thread keeps its queue (the id -> procedure map) itself.
#include <windows.h>

#include <algorithm>
#include <new>

#include "platform/backend.h"
#include "platform/per_thread.h"
#include "platform/timer_queue.h"

namespace platform {
namespace {

void CALLBACK OnWake(HWND, UINT, UINT_PTR, DWORD);

// One thread's queue and its system timer. Touched only by its own thread.
class ThreadQueue {
 public:
  ThreadQueue() = default;
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;
  ~ThreadQueue() {
    if (waker_ != 0) KillTimer(nullptr, waker_);
  }

  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) {
    const uintptr_t id = queue_.Set(periodMs, proc, context);
    if (id != 0) Rearm();
    return id;
  }

  void Kill(uintptr_t id) {
    if (queue_.Kill(id)) Rearm();
  }

  void RunDue() {
    queue_.RunDue();
    Rearm();
  }

  int32_t NextDelayMs() const { return queue_.NextDelayMs(); }

 private:
  // The system timer follows the next expiry; none while the queue is empty.
  // Passing the current id replaces that timer's delay.
  void Rearm() {
    const int32_t delay = queue_.NextDelayMs();
    if (delay < 0) {
      if (waker_ != 0) KillTimer(nullptr, waker_);
      waker_ = 0;
      return;
    }
    const UINT elapse = std::max<UINT>(static_cast<UINT>(delay), USER_TIMER_MINIMUM);
    waker_ = SetTimer(nullptr, waker_, elapse, &OnWake);
  }

  TimerQueue queue_;
  UINT_PTR waker_ = 0;
};

ThreadQueue& ThisThreadQueue() {
  return PerThread<ThreadQueue>();
}

// Runs from the thread's DispatchMessage. An exception never crosses into
// the system's dispatcher.
void CALLBACK OnWake(HWND, UINT, UINT_PTR, DWORD) {
  try {
    ThisThreadQueue().RunDue();
  } catch (...) {
  }
}

class Win32ThreadTimers : public ThreadTimers {
 public:
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) override {
    try {
      return ThisThreadQueue().Set(periodMs, proc, context);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  void Kill(uintptr_t id) override { ThisThreadQueue().Kill(id); }
  void RunDue() override { ThisThreadQueue().RunDue(); }
  int32_t NextDelayMs() override { return ThisThreadQueue().NextDelayMs(); }
};

}  // namespace

std::string_view HostTimerLoopAdvice() {
  return "Run a message loop on the UI thread that dispatches its messages (GetMessageW, DispatchMessageW): "
         "the timers arrive there as WM_TIMER";
}

ThreadTimers& SystemThreadTimers() {
  static Win32ThreadTimers timers;
  return timers;
}

}  // namespace platform
