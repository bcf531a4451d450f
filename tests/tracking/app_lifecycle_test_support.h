// What the app lifecycle tests share: a fixture on virtual time with a fresh
// process state, the settings file in an in-memory profile, and a poster
// that records each event with the session id current at posting.
#ifndef TALLYHAWK_TESTS_TRACKING_APP_LIFECYCLE_TEST_SUPPORT_H
#define TALLYHAWK_TESTS_TRACKING_APP_LIFECYCLE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "fakehost/fake_element.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "platform/clock.h"
#include "platform/testing/fake_files.h"
#include "platform/testing/memory_profile.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"
#include "platform/text.h"
#include "tracking/app_lifecycle.h"
#include "tracking/process_state.h"
#include "tracking/recording_poster.h"

namespace app_lifecycle_test {

constexpr uint32_t kMinute = 60000;

using trackingtest::RecordingPoster;

class AppLifecycleTest : public ::testing::Test {
 protected:
  AppLifecycleTest() {
    env::ResetEnvStateForTesting();
    providers_.mainWindowListProvider = &mainList_;
    providers_.excludedWindowListProvider = &excludedList_;
    providers_.settingsFileNameProvider = &settingsName_;
    files_.SetConfigFolder(u"/virtual/config");
    files_.AddDirectories(u"/virtual/config");
    poster_.lifecycle = &lifecycle_;
  }
  ~AppLifecycleTest() override {
    env::ResetEnvStateForTesting();
  }

  void Show(const std::string& name) { lifecycle_.OnWindowShown(Window(name)); }
  void Hide(const std::string& name) { lifecycle_.OnWindowHidden(Window(name)); }

  // The names posted since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> names = poster_.Names();
    poster_.events.clear();
    return names;
  }

  // The settings file, as another program sees it.
  static std::u16string SettingsFile() { return platform::NativePath(u"/virtual/config/Corvena/ZrConfig/cfg.ini"); }
  void SetSetting(const std::u16string& section, const std::u16string& key,
                  const std::u16string& value) {
    profile_.SetValue(SettingsFile(), section, key, value);
  }
  std::optional<std::u16string> Setting(const std::u16string& section,
                                        const std::u16string& key) const {
    return profile_.Value(SettingsFile(), section, key);
  }

  std::u16string NowText() {
    return platform::Utf8ToUtf16(std::to_string(clock_.NowMs()));
  }

  platform::VirtualClock clock_;
  platform::ScopedClock clockInstalled_{clock_};
  // A configuration folder that exists only here.
  platform::FakeFiles files_;
  platform::ScopedFiles filesInstalled_{files_};
  platform::MemoryProfile profile_;
  platform::ScopedProfile profileInstalled_{profile_};
  fakehost::FakeStringProvider mainList_{std::string(";main;player;login;")};
  fakehost::FakeStringProvider excludedList_{std::string(";login;splash;")};
  fakehost::FakeStringProvider settingsName_{std::string("cfg")};
  HostProviders providers_;
  RecordingPoster poster_;
  int rescans_ = 0;
  tracking::ProcessState process_;  // a freshly loaded module's
  AppLifecycle lifecycle_{poster_, providers_, process_, [this] { ++rescans_; }};

 private:
  // One window object per name; a name shown and hidden is the same window.
  IUnknown* Window(const std::string& name) {
    auto& window = windows_[name];
    if (!window) window = fakehost::FakeElement::Make(name);
    return window.get();
  }

  std::map<std::string, fakehost::ComPtr<fakehost::FakeElement>> windows_;
};

}  // namespace app_lifecycle_test

#endif
