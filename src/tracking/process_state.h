// The process-wide values of page and app tracking, kept together: one set
// per loaded module, shared by every reporter. The entry point hands the
// process's set to the reporter, which passes it to what uses it; a test
// may make a set of its own. Touched only on the host's UI thread.
#ifndef TALLYHAWK_TRACKING_PROCESS_STATE_H
#define TALLYHAWK_TRACKING_PROCESS_STATE_H

#include <atomic>
#include <cstdint>

namespace tracking {

struct ProcessState {
  // Cleared when "zr_act" is posted; limits activation to once per process.
  bool activationPending = true;
  // The cached [ZrWndActive] "IntervalMinute"; 0 until first read.
  int32_t visitIntervalMinutes = 0;
  // True until the first main window of the process sets the cold stamp.
  bool coldStartPending = true;
  // The tick count of the previous kind 10 event. Atomic only so that a
  // stray second thread is no race.
  std::atomic<uint32_t> lastKind10Tick{0};
};

// The process's set, for the entry point and the test reset only.
ProcessState& Process();

}  // namespace tracking

#endif
