// Test access to the process-wide settings paths.
#ifndef TALLYHAWK_ENV_SETTINGS_PATH_TESTING_H
#define TALLYHAWK_ENV_SETTINGS_PATH_TESTING_H

// Forgets both cached settings file paths, so the next call computes them.
void ResetSettingsPathsForTesting();

#endif
