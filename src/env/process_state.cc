// The layer's single instance of its process-wide values, and their test
// reset.
#include "env/process_state.h"

#include "env/process_state_testing.h"

namespace env {

ProcessState& Process() {
  static ProcessState state;
  return state;
}

SystemInfoState& State() { return Process().systemInfo; }

void ResetEnvStateForTesting() {
  ProcessState& state = Process();
  state.systemInfo = SystemInfoState();
  state.settingsPaths = SettingsPaths{};
}

}  // namespace env
