// The simulator chooses where the reporter keeps its settings: the
// platform's file system with its configuration folder replaced, so a play
// never reads or writes the user's own settings, on any platform.
#ifndef TALLYHAWK_TOOLS_SIM_SETTINGS_FOLDER_H
#define TALLYHAWK_TOOLS_SIM_SETTINGS_FOLDER_H

#include <string>
#include <utility>

#include "platform/files.h"

namespace sim {

// The system's file system, except that the configuration folder is a
// chosen one.
class SettingsFolderFiles : public platform::Files {
 public:
  SettingsFolderFiles(platform::Files& system, std::u16string folder)
      : system_(system), folder_(std::move(folder)) {}

  std::u16string ConfigFolder() override { return folder_; }
  bool IsDirectory(const std::u16string& path) override { return system_.IsDirectory(path); }
  bool MakeDirectory(const std::u16string& path) override { return system_.MakeDirectory(path); }
  bool CanOpenForRead(const std::u16string& path) override { return system_.CanOpenForRead(path); }
  std::u16string ExecutablePath() override { return system_.ExecutablePath(); }
  std::u16string ModulePath() override { return system_.ModulePath(); }

 private:
  platform::Files& system_;
  const std::u16string folder_;
};

// Once, before the reporter starts: `folder` (an absolute path as the C
// runtime takes it) becomes the configuration folder for the process's life.
void UseSettingsFolder(const std::string& folder);

}  // namespace sim

#endif
