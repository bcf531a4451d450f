// Puts every process-wide value of the reporter back to its state at module
// load, so a test can begin as a fresh process would: one reset per layer.
#ifndef TALLYHAWK_TESTS_SUPPORT_PROCESS_RESET_H
#define TALLYHAWK_TESTS_SUPPORT_PROCESS_RESET_H

#include "core/pipeline_state_testing.h"
#include "env/process_state_testing.h"
#include "host/host_state_testing.h"
#include "tracking/process_state_testing.h"

inline void ResetProcessStateForTesting() {
  ResetPipelineStateForTesting();
  tracking::ResetTrackingStateForTesting();
  ResetHostStateForTesting();
  env::ResetEnvStateForTesting();
}

#endif
