// On Linux the host's loop waits on Ko_TimerFd() and calls Ko_RunDueTimers().
#include "core/ui_loop.h"

#include "tallyhawk/message_loop.h"

namespace uiloop {

void RunDueTimers() { Ko_RunDueTimers(); }
int32_t NextTimerDelay() { return Ko_NextTimerDelay(); }

}  // namespace uiloop
