// On Windows the host's WM_TIMER runs the thread's timer queue when real
// time has passed. Virtual time passes faster, so the simulator runs the
// queue itself and then dispatches whatever the thread's queue of messages
// already holds, as its message loop would.
#include "sim/host_timers.h"

#include <windows.h>

#include "platform/thread_timers.h"

namespace sim {

int32_t NextTimerDelay() { return platform::GetThreadTimers().NextDelayMs(); }

void RunDueTimers() {
  platform::GetThreadTimers().RunDue();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace sim
