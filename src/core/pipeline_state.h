// The event pipeline's process-wide values, kept in one place so that a
// test can begin from a clean process (reset in pipeline_state_testing.h).
#ifndef TALLYHAWK_CORE_PIPELINE_STATE_H
#define TALLYHAWK_CORE_PIPELINE_STATE_H

#include <atomic>
#include <cstdint>

struct PipelineState {
  enum InspectionSwitch : int { kUndecided, kOff, kOn };

  int32_t launchEventCount = 0;   // UI thread: launch events posted so far
  bool firstAppInPending = true;  // UI thread: no "zr_appin" posted yet
  // Decided by the first delivery of the process, on the worker thread.
  std::atomic<int> inspectionSwitch{kUndecided};
};

PipelineState& GetPipelineState();

#endif
