// The settings folder a host process writes to, and the environment that
// points it there: a private folder on POSIX (XDG_CONFIG_HOME), the
// roaming application-data folder on Windows (%APPDATA%, where the module's
// SHGetFolderPathW finds it too). Each instance hands out base names of its
// own, so runs do not meet in one file.
#ifndef TALLYHAWK_TESTS_PROCESS_SETTINGS_HOME_H
#define TALLYHAWK_TESTS_PROCESS_SETTINGS_HOME_H

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace process_test {

class SettingsHome {
 public:
  SettingsHome();
  // Removes the settings files of the base names it handed out.
  ~SettingsHome();
  SettingsHome(const SettingsHome&) = delete;
  SettingsHome& operator=(const SettingsHome&) = delete;

  // False when the folder could not be made or named.
  bool ok() const;
  // The folder itself.
  std::string Folder() const;
  // The environment of a host process that writes here.
  test_support::EnvVars Env() const;
  // A base name no other instance hands out.
  std::string NewBaseName();
  // The settings file of `base`, as the platform spells its path.
  std::string FileOf(const std::string& base) const;

 private:
  struct Place;
  std::unique_ptr<Place> folder_;
  std::vector<std::string> bases_;
};

}  // namespace process_test

#endif
