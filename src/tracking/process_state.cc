// Storage of the tracking layer's process-wide values and their test reset.
#include "tracking/process_state.h"

#include "tracking/process_state_testing.h"

namespace tracking {

ProcessState& Process() {
  static ProcessState state;
  return state;
}

void ResetTrackingStateForTesting() {
  ProcessState& state = Process();
  state.activationPending = true;
  state.visitIntervalMinutes = 0;
  state.coldStartPending = true;
  state.lastKind10Tick = 0;
}

}  // namespace tracking
