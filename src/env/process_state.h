// Every process-wide value of the device and environment layer, kept
// together: the system information caches and the two settings file paths.
// One set per loaded module; each value belongs to the thread its comment
// names, so nothing is locked.
#ifndef TALLYHAWK_ENV_PROCESS_STATE_H
#define TALLYHAWK_ENV_PROCESS_STATE_H

#include <string>

#include "env/system_info_state.h"

namespace env {

// The settings file's path as each thread computed it; empty until then.
struct SettingsPaths {
  std::u16string ui;      // UI thread only
  std::u16string worker;  // worker thread only
};

struct ProcessState {
  SystemInfoState systemInfo;  // worker thread only
  SettingsPaths settingsPaths;
};

ProcessState& Process();

}  // namespace env

#endif
