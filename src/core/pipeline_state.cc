// The one instance of the pipeline's process-wide values, and its test reset.
#include "core/pipeline_state.h"

#include "core/pipeline_state_testing.h"

PipelineState& GetPipelineState() {
  static PipelineState state;
  return state;
}

void ResetPipelineStateForTesting() {
  PipelineState& state = GetPipelineState();
  state.launchEventCount = 0;
  state.firstAppInPending = true;
  state.inspectionSwitch.store(PipelineState::kUndecided);
}
