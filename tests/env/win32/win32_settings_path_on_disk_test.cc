// The settings folders on the real file system: inside the roaming
// application-data folder the platform names (SHGetFolderPathW), made when
// missing. Under Wine that folder lies in the test's own prefix.
#include <gtest/gtest.h>

#include <string>

#include "env/process_state_testing.h"
#include "env/settings_path.h"
#include "fakehost/fake_providers.h"
#include "platform/files.h"

namespace {

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(SettingsPathOnDisk, FileLiesInTheRoamingAppDataFolder) {
  env::ResetEnvStateForTesting();
  const std::u16string appData = platform::GetFiles().ConfigFolder();
  EXPECT_TRUE(EndsWith(appData, u"\\AppData\\Roaming"));
  fakehost::FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetWorkerSettingsFilePath(&provider), appData + u"\\Corvena\\ZrConfig\\cfg.ini");
  EXPECT_TRUE(platform::GetFiles().IsDirectory(appData + u"\\Corvena\\ZrConfig"));
  env::ResetEnvStateForTesting();
}

}  // namespace
