// The UI thread's loop as the host runs it on this platform: the due
// timers run, and the delay until the next one is read.
#ifndef TALLYHAWK_TESTS_CORE_UI_LOOP_H
#define TALLYHAWK_TESTS_CORE_UI_LOOP_H

#include <cstdint>

namespace uiloop {

// Runs the calling thread's due timers the way the host's loop does.
void RunDueTimers();
// Milliseconds until the calling thread's next timer is due; -1 for none.
int32_t NextTimerDelay();

}  // namespace uiloop

#endif
