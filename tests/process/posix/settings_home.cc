// A private XDG_CONFIG_HOME, removed with everything in it.
#include "process/settings_home.h"

#include "platform/testing/temp_dir.h"

namespace process_test {

// Backs SettingsHome with a temporary directory, which host processes receive as XDG_CONFIG_HOME
// and FileOf builds its paths under.
struct SettingsHome::Place {
  platform::TempDir dir;
};

SettingsHome::SettingsHome() : folder_(std::make_unique<Place>()) {}
// Defaulted here because deleting the unique_ptr needs Place complete.
SettingsHome::~SettingsHome() = default;

bool SettingsHome::ok() const { return !folder_->dir.Path().empty(); }

std::string SettingsHome::Folder() const { return folder_->dir.Path(); }

test_support::EnvVars SettingsHome::Env() const { return {{"XDG_CONFIG_HOME", folder_->dir.Path()}}; }

std::string SettingsHome::NewBaseName() {
  // The count before the push is the suffix: "persist0", then "persist1". The private directory
  // keeps instances apart.
  bases_.push_back("persist" + std::to_string(bases_.size()));
  return bases_.back();
}

std::string SettingsHome::FileOf(const std::string& base) const {
  return folder_->dir.Join("Corvena/ZrConfig/" + base + ".ini");
}

}  // namespace process_test
