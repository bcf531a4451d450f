// The settings cache's test fixture: real INI files in a private folder,
// behind a profile that records (and can fail) what the cache asks of it.
#ifndef TALLYHAWK_TESTS_HOST_SETTINGS_CACHE_FIXTURE_H
#define TALLYHAWK_TESTS_HOST_SETTINGS_CACHE_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_state_testing.h"
#include "host/settings_cache.h"
#include "platform/profile.h"
#include "platform/testing/forwarding.h"
#include "platform/testing/profile_text.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace settings_cache_testing {

namespace fs = std::filesystem;
using platform::Profile;

// Forwards to the file-backed profile, counting reads and recording every
// write batch; with `failWrites` a write touches nothing and reports false.
class RecordingProfile : public platform::ForwardingProfile {
 public:
  explicit RecordingProfile(Profile& disk) : ForwardingProfile(&disk) {}

  int32_t GetInt(const std::u16string& path, const std::u16string& section,
                 const std::u16string& key, int32_t defaultValue) override {
    ++reads;
    return ForwardingProfile::GetInt(path, section, key, defaultValue);
  }
  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override {
    ++reads;
    return ForwardingProfile::GetString(path, section, key, defaultValue, maxUnits);
  }
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    batches.push_back({path, entries});
    return !failWrites && ForwardingProfile::WriteStrings(path, entries);
  }
  void RemoveStaleTemporaries(const std::u16string& path) override {
    tidied.push_back(path);
    ForwardingProfile::RemoveStaleTemporaries(path);
  }

  struct Batch {
    std::u16string path;
    std::vector<Entry> entries;
  };
  std::atomic<int> reads{0};
  std::vector<Batch> batches;
  std::vector<std::u16string> tidied;
  bool failWrites = false;
};

class SettingsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    dir = temp.Path();
    file = Path("cfg.ini");
    ResetHostStateForTesting();
  }
  void TearDown() override {
    ResetHostStateForTesting();
  }

  std::u16string Path(const std::string& name) const {
    return platform::Utf8ToUtf16((dir / name).string());
  }
  void WriteFile(const std::u16string& path, const std::string& bytes) {
    std::ofstream(platform::Utf16ToUtf8(path), std::ios::binary) << bytes;
  }
  // The file's text as UTF-8 with the platform's line ends read as "\n".
  std::string ReadFile(const std::u16string& path) { return platform::ProfileText(fs::path(path)); }
  // The file's value, read past the cache.
  std::u16string OnDisk(const std::u16string& path, const std::u16string& section,
                        const std::u16string& key) {
    return disk.GetString(path, section, key, u"<missing>", 1000);
  }

  CSettingsCache& cache = CSettingsCache::GetInstance();
  Profile& disk = platform::GetProfile();
  RecordingProfile recorder{disk};
  platform::ScopedProfile recorderInstalled{recorder};
  platform::TempDir temp;
  fs::path dir;
  std::u16string file;
};

}  // namespace settings_cache_testing

#endif
