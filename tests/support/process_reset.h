// Puts every process-wide value of the reporter back to its state at module
// load, so a test can begin as a fresh process would.
#ifndef TALLYHAWK_TESTS_SUPPORT_PROCESS_RESET_H
#define TALLYHAWK_TESTS_SUPPORT_PROCESS_RESET_H

#include "core/delivery_testing.h"
#include "core/launch_events_testing.h"
#include "env/settings_path_testing.h"
#include "env/system_info_testing.h"
#include "host/settings_cache_testing.h"
#include "tracking/app_lifecycle_testing.h"
#include "tracking/page_tracker_testing.h"

inline void ResetProcessStateForTesting() {
  ResetLaunchEventsForTesting();
  ResetInspectionSwitchForTesting();
  ResetSettingsPathsForTesting();
  env::ResetSystemInfoStateForTesting();
  ResetSettingsCacheForTesting();
  app_lifecycle::ResetProcessStateForTesting();
  page_tracker::ResetProcessStateForTesting();
}

#endif
