// How the inspection tool is stopped: Ctrl-C (and on POSIX SIGTERM)
// interrupts the listener's Receive, so the tool closes its window before
// it ends.
#ifndef TALLYHAWK_TOOLS_MONITOR_STOP_H
#define TALLYHAWK_TOOLS_MONITOR_STOP_H

#include "platform/monitor_listener.h"

namespace inspect {

// Routes the stop requests to `listener` (not owned); null routes them
// nowhere again. Call from the main thread.
void InterruptOnStop(platform::InspectionListener* listener);

}  // namespace inspect

#endif
