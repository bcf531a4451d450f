// On Windows the host's own message loop runs the timers: its WM_TIMER
// calls the thread's timer run. The tests' time is virtual, so the system
// timer (armed in real milliseconds) is not waited for: the loop is pumped
// for what is queued, then the thread's timer run does what its WM_TIMER does.
#include "core/ui_loop.h"

#include <windows.h>

#include "platform/thread_timers.h"

namespace uiloop {

void RunDueTimers() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  platform::GetThreadTimers().RunDue();
}

int32_t NextTimerDelay() { return platform::GetThreadTimers().NextDelayMs(); }

}  // namespace uiloop
