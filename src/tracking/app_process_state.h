// The process-wide values of app in/out, visits, activation and start
// stamps: one set per loaded module, shared by every reporter. Touched only
// on the host's UI thread, so nothing here is locked.
#ifndef TALLYHAWK_TRACKING_APP_PROCESS_STATE_H
#define TALLYHAWK_TRACKING_APP_PROCESS_STATE_H

#include <cstdint>

namespace app_lifecycle {

struct ProcessState {
  // Cleared when "zr_act" is posted; limits activation to once per process.
  bool activationPending = true;
  // The cached [ZrWndActive] "IntervalMinute"; 0 until first read.
  int32_t visitIntervalMinutes = 0;
  // True until the first main window of the process sets the cold stamp.
  bool coldStartPending = true;
};

ProcessState& Process();

}  // namespace app_lifecycle

#endif
