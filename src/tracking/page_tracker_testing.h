// Test-only access to the process-wide page tracking values, so that each
// test starts as a freshly loaded module would.
#ifndef TALLYHAWK_TRACKING_PAGE_TRACKER_TESTING_H
#define TALLYHAWK_TRACKING_PAGE_TRACKER_TESTING_H

namespace page_tracker {

// The tick of the previous kind 10 event back to 0.
void ResetProcessStateForTesting();

}  // namespace page_tracker

#endif
