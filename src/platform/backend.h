// What a backend folder (src/platform/<backend>/) supplies to the shared
// holders: the system's instance of each substitutable facility, made on
// first use and living until the process ends. A backend also defines the
// functions of collate.h, path_rules.h (all but Join) and thread_id.h,
// HostTimerLoopAdvice of thread_timers.h and the members of
// InspectionListener; anything else it offers the host or
// the build lives in its own folder.
#ifndef TALLYHAWK_PLATFORM_BACKEND_H
#define TALLYHAWK_PLATFORM_BACKEND_H

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/monitor_transport.h"
#include "platform/profile.h"
#include "platform/system_info.h"
#include "platform/thread_timers.h"

namespace platform {

Clock& SystemClock();
Files& SystemFiles();
InspectionTransport& SystemInspectionTransport();
Profile& SystemProfile();
SystemInfo& SystemSystemInfo();
ThreadTimers& SystemThreadTimers();

}  // namespace platform

#endif
