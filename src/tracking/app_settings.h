// The two settings of app lifecycle tracking, read and written directly in
// the reporter's settings file (not through the settings cache): the install
// flag behind the one-time activation, and the visit interval. UI thread only.
#ifndef TALLYHAWK_TRACKING_APP_SETTINGS_H
#define TALLYHAWK_TRACKING_APP_SETTINGS_H

#include <cstdint>

#include "tallyhawk/host.h"
#include "tracking/process_state.h"

namespace app_lifecycle {

// True when [ZrInstall] "Flag" reads as 0, after writing "1" to it. A file
// that cannot be written leaves the flag at 0, so every call returns true.
bool CheckFirstRun(IStringProvider* settingsFileNameProvider);

// [ZrWndActive] "IntervalMinute", read on first use in the process and kept
// in `process`; a value that reads as 0 (or a missing setting) means 15.
int32_t VisitIntervalMinutes(tracking::ProcessState& process,
                             IStringProvider* settingsFileNameProvider);

// Whether more than `minutes` have passed from `storedMs` to `nowMs`. The
// limit is the 32-bit product `minutes` * 60000 taken as unsigned; a
// negative difference never counts as elapsed.
bool IsIntervalElapsed(int64_t nowMs, int64_t storedMs, int32_t minutes);

}  // namespace app_lifecycle

#endif
