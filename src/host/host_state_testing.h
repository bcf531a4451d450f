// Test-only: the host layer's process-wide objects back to their state at
// module load, without destroying them (the host may still hold them).
#ifndef TALLYHAWK_HOST_HOST_STATE_TESTING_H
#define TALLYHAWK_HOST_HOST_STATE_TESTING_H

// Forgets every value of the settings cache and every window, extra object
// and extra window of the report window manager (their references
// released), as at process start.
void ResetHostStateForTesting();

#endif
