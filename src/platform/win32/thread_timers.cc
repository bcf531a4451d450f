// Thread timers on the system's own: SetTimer(NULL, 0, ...) on the calling
// thread, run by WM_TIMER from the host's message loop. A thread timer's
// callback receives only its id, so each thread keeps its id -> procedure
// map; the map is touched only by its own thread.
#include <windows.h>

#include <map>

#include "platform/thread_timers.h"

namespace platform {
namespace {

struct Timer {
  TimerProc proc;
  void* context;
};

std::map<UINT_PTR, Timer>& ThreadMap() {
  thread_local std::map<UINT_PTR, Timer> timers;
  return timers;
}

// Runs on the thread that set the timer, from its DispatchMessage. An
// exception never crosses into the system's dispatcher.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto& timers = ThreadMap();
  const auto found = timers.find(id);
  if (found == timers.end()) return;
  const Timer timer = found->second;
  try {
    timer.proc(timer.context, id);
  } catch (...) {
  }
}

class Win32ThreadTimers : public ThreadTimers {
 public:
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) override {
    if (!proc) return 0;
    auto& timers = ThreadMap();
    const UINT_PTR id = SetTimer(nullptr, 0, periodMs, &OnTimer);
    if (id == 0) return 0;
    try {
      timers.insert_or_assign(id, Timer{proc, context});
    } catch (...) {
      KillTimer(nullptr, id);
      return 0;
    }
    return id;
  }

  void Kill(uintptr_t id) override {
    auto& timers = ThreadMap();
    if (timers.erase(id) != 0) KillTimer(nullptr, id);
  }

  // The host's message loop delivers WM_TIMER; there is no descriptor.
  int PollFd() override { return -1; }

  // Dispatches the calling thread's waiting WM_TIMER messages (the system
  // keeps at most one per timer), for a thread that has no message loop.
  void RunDue() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&message);
  }

  // The system's timer queue does not tell its next expiry.
  int32_t NextDelayMs() override { return -1; }
};

}  // namespace

ThreadTimers& SystemThreadTimers() {
  static Win32ThreadTimers timers;
  return timers;
}

}  // namespace platform
