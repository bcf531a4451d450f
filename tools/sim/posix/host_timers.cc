// On Linux the host runs its timers through the module's message-loop calls.
#include "sim/host_timers.h"

#include "tallyhawk/message_loop.h"

namespace sim {

int32_t NextTimerDelay() { return Ko_NextTimerDelay(); }

void RunDueTimers() { Ko_RunDueTimers(); }

}  // namespace sim
