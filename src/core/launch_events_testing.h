// Test-only: forget every launch event posted so far in this process.
#ifndef TALLYHAWK_CORE_LAUNCH_EVENTS_TESTING_H
#define TALLYHAWK_CORE_LAUNCH_EVENTS_TESTING_H

void ResetLaunchEventsForTesting();

#endif
