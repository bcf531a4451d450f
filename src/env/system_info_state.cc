// The subsystem's single instance of its process-wide values.
#include "env/system_info_state.h"

#include "env/system_info_testing.h"

namespace env {

SystemInfoState& State() {
  static SystemInfoState state;
  return state;
}

void ResetSystemInfoStateForTesting() { State() = SystemInfoState(); }

}  // namespace env
