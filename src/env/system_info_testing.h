// Test-only: returns every cache of the device and environment subsystem to
// its state at module load (empty, zero, wireless service not yet loaded).
#ifndef TALLYHAWK_ENV_SYSTEM_INFO_TESTING_H
#define TALLYHAWK_ENV_SYSTEM_INFO_TESTING_H

namespace env {

void ResetSystemInfoStateForTesting();

}  // namespace env

#endif
