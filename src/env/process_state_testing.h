// Test-only: returns every process-wide value of the device and environment
// layer to its state at module load (caches empty, wireless service not yet
// loaded, both settings paths not yet computed).
#ifndef TALLYHAWK_ENV_PROCESS_STATE_TESTING_H
#define TALLYHAWK_ENV_PROCESS_STATE_TESTING_H

namespace env {

void ResetEnvStateForTesting();

}  // namespace env

#endif
