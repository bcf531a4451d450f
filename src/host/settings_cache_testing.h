// Test-only access to the settings cache's process-wide contents.
#ifndef TALLYHAWK_HOST_SETTINGS_CACHE_TESTING_H
#define TALLYHAWK_HOST_SETTINGS_CACHE_TESTING_H

// Forgets every cached value, as at process start.
void ResetSettingsCacheForTesting();

#endif
