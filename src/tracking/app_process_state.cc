// Storage of the process-wide app lifecycle values and their test reset.
#include "tracking/app_process_state.h"

#include "tracking/app_lifecycle_testing.h"

namespace app_lifecycle {

namespace {
ProcessState processState;
}  // namespace

ProcessState& Process() { return processState; }

void ResetProcessStateForTesting() { processState = ProcessState{}; }

}  // namespace app_lifecycle
