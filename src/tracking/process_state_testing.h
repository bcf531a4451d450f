// Test-only: the tracking layer's process-wide values back to their state
// at module load, so that each test starts as a freshly loaded module would.
#ifndef TALLYHAWK_TRACKING_PROCESS_STATE_TESTING_H
#define TALLYHAWK_TRACKING_PROCESS_STATE_TESTING_H

namespace tracking {

// Activation pending, interval not read, cold start pending, no kind 10
// event seen (tick 0).
void ResetTrackingStateForTesting();

}  // namespace tracking

#endif
