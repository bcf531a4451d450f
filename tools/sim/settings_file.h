// Writes values into the reporter's settings file before the reporter
// starts (the inspection switch, start-up "setting" lines). The host owns
// the file's location: <config folder>/Corvena/ZrConfig/<base name>.ini.
#ifndef TALLYHAWK_TOOLS_SIM_SETTINGS_FILE_H
#define TALLYHAWK_TOOLS_SIM_SETTINGS_FILE_H

#include <string>

namespace sim {

std::string SettingsFilePath(const std::string& configFolder, const std::string& baseName);

// Sets [section] key=value in the INI file at `path`, keeping its other
// lines; section and key names match without regard to case. Creates the
// file and its folders when missing. False when it cannot be written.
bool SetIniValue(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value);

}  // namespace sim

#endif
