// How the simulator, as the host, runs the UI thread's timers on virtual
// time: it asks when the next one is due and runs the due ones itself, in
// place of the message loop a real host pumps.
#ifndef TALLYHAWK_TOOLS_SIM_HOST_TIMERS_H
#define TALLYHAWK_TOOLS_SIM_HOST_TIMERS_H

#include <cstdint>

namespace sim {

// Milliseconds until the calling thread's next timer; 0 if due, -1 if none.
int32_t NextTimerDelay();
// Runs the calling thread's due timers.
void RunDueTimers();

}  // namespace sim

#endif
