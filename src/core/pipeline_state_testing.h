// Test-only: the event pipeline's process-wide values back to their state
// at module load: no launch event posted yet, and the next delivery reads
// the inspection switch again.
#ifndef TALLYHAWK_CORE_PIPELINE_STATE_TESTING_H
#define TALLYHAWK_CORE_PIPELINE_STATE_TESTING_H

void ResetPipelineStateForTesting();

#endif
