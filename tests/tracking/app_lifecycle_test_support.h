// What the app lifecycle tests share: an in-memory settings profile with a
// write fault, a poster that records each event with the session id current
// at posting, and a fixture on virtual time with a fresh process state.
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

#include "host/fake_element.h"
#include "env/process_state_testing.h"
#include "host/fake_providers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/virtual_clock.h"
#include "platform/text.h"
#include "tracking/app_lifecycle.h"
#include "tracking/process_state.h"

namespace app_lifecycle_test {

constexpr uint32_t kMinute = 60000;

// One settings file whatever the path; the paths asked for are recorded,
// reads are counted per key, and writes can be refused.
class MemoryProfile : public platform::Profile {
 public:
  int32_t GetInt(const std::u16string& path, const std::u16string& section,
                 const std::u16string& key, int32_t defaultValue) override {
    paths.insert(path);
    ++reads[platform::Utf16ToUtf8(key)];
    const auto found = values.find({section, key});
    if (found == values.end() || found->second.empty()) return defaultValue;
    return static_cast<int32_t>(std::stol(platform::Utf16ToUtf8(found->second)));
  }
  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override {
    paths.insert(path);
    const auto found = values.find({section, key});
    const std::u16string& value = found == values.end() ? defaultValue : found->second;
    return value.substr(0, maxUnits);
  }
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    paths.insert(path);
    if (failWrites) return false;
    for (const Entry& entry : entries) values[{entry.section, entry.key}] = entry.value;
    return true;
  }

  std::optional<std::u16string> Find(const std::u16string& section, const std::u16string& key) const {
    const auto found = values.find({section, key});
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void Set(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    values[{section, key}] = value;
  }

  std::map<std::pair<std::u16string, std::u16string>, std::u16string> values;
  std::set<std::u16string> paths;
  std::map<std::string, int> reads;
  bool failWrites = false;
};

// A configuration folder that exists only here: every directory exists, so
// finding the settings file creates nothing on disk.
class FolderFiles : public platform::Files {
 public:
  std::u16string ConfigFolder() override { return u"/virtual/config"; }
  bool IsDirectory(const std::u16string&) override { return true; }
  bool CreateDirectory(const std::u16string&) override { return true; }
  bool CanOpenForRead(const std::u16string&) override { return false; }
  std::u16string ExecutablePath() override { return {}; }
  std::u16string ModulePath() override { return {}; }
};

struct PostedEvent {
  std::string name;
  ElementInfo info;
  std::u16string sessionId;
};

class RecordingPoster : public EventPoster {
 public:
  void PostEvent(const std::optional<std::u16string>& eventName, const ElementInfo& info) override {
    events.push_back({platform::Utf16ToUtf8(eventName.value_or(u"")), info,
                      lifecycle ? lifecycle->sessionId() : std::u16string()});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PostedEvent& event : events) names.push_back(event.name);
    return names;
  }

  const AppLifecycle* lifecycle = nullptr;
  std::vector<PostedEvent> events;
};

class AppLifecycleTest : public ::testing::Test {
 protected:
  AppLifecycleTest() {
    env::ResetEnvStateForTesting();
    platform::SetClock(&clock_);
    platform::SetFiles(&files_);
    platform::SetProfile(&profile_);
    providers_.mainWindowListProvider = &mainList_;
    providers_.excludedWindowListProvider = &excludedList_;
    poster_.lifecycle = &lifecycle_;
  }
  ~AppLifecycleTest() override {
    platform::SetProfile(nullptr);
    platform::SetFiles(nullptr);
    platform::SetClock(nullptr);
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

  std::u16string NowText() {
    return platform::Utf8ToUtf16(std::to_string(clock_.NowMs()));
  }

  platform::VirtualClock clock_;
  FolderFiles files_;
  MemoryProfile profile_;
  fakehost::FakeStringProvider mainList_{std::string(";main;player;login;")};
  fakehost::FakeStringProvider excludedList_{std::string(";login;splash;")};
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
