// The user's roaming application-data folder as %APPDATA% names it; the
// module finds the same folder through SHGetFolderPathW. Base names carry
// this process's id, and their files go when the instance does.
#include "process/settings_home.h"

#include <process.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace process_test {

struct SettingsHome::Place {
  std::string appData;
};

SettingsHome::SettingsHome() : folder_(std::make_unique<Place>()) {
  const char* appData = std::getenv("APPDATA");
  if (appData) folder_->appData = appData;
}

SettingsHome::~SettingsHome() {
  std::error_code ignored;
  for (const std::string& base : bases_) std::filesystem::remove(FileOf(base), ignored);
}

bool SettingsHome::ok() const { return !folder_->appData.empty(); }

std::string SettingsHome::Folder() const { return folder_->appData; }

test_support::EnvVars SettingsHome::Env() const { return {}; }

std::string SettingsHome::NewBaseName() {
  bases_.push_back("persist-" + std::to_string(_getpid()) + "-" + std::to_string(bases_.size()));
  return bases_.back();
}

std::string SettingsHome::FileOf(const std::string& base) const {
  return folder_->appData + "\\Corvena\\ZrConfig\\" + base + ".ini";
}

}  // namespace process_test
