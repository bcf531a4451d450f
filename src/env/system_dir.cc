// The system directory: the platform's answer, normalised and ending in a
// separator, cached for the process once known.
#include "env/system_dir.h"

#include "env/settings_path.h"
#include "env/system_info_state.h"
#include "platform/system_info.h"

namespace env {

std::u16string GetSystemDir() {
  std::u16string& dir = State().systemDir;
  if (dir.empty()) {
    const std::u16string answer = platform::GetSystemInfo().SystemDirectory();
    if (!answer.empty()) dir = EnsureTrailingSeparator(answer);
  }
  return dir;
}

}  // namespace env
