// Test-only access to the process-wide app lifecycle values, so that each
// test starts as a freshly loaded module would.
#ifndef TALLYHAWK_TRACKING_APP_LIFECYCLE_TESTING_H
#define TALLYHAWK_TRACKING_APP_LIFECYCLE_TESTING_H

namespace app_lifecycle {

// Activation pending, interval not read, cold start pending.
void ResetProcessStateForTesting();

}  // namespace app_lifecycle

#endif
