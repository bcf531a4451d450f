// Installs the simulator's settings folder into the platform layer.
#include "sim/settings_folder.h"

#include "sim/process.h"

namespace sim {

void UseSettingsFolder(const std::string& folder) {
  // Lives until the process ends: the reporter reads it from its worker.
  platform::SetFiles(new SettingsFolderFiles(platform::GetFiles(), PathToUtf16(folder)));
}

}  // namespace sim
