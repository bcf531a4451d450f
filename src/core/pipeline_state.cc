// The one instance of the pipeline's process-wide values, and its test resets.
#include "core/pipeline_state.h"

#include "core/delivery_testing.h"
#include "core/launch_events_testing.h"

PipelineState& GetPipelineState() {
  static PipelineState state;
  return state;
}

void ResetLaunchEventsForTesting() {
  PipelineState& state = GetPipelineState();
  state.launchEventCount = 0;
  state.firstAppInPending = true;
}

void ResetInspectionSwitchForTesting() {
  GetPipelineState().inspectionSwitch.store(PipelineState::kUndecided);
}
