// The settings folders on the real file system under a private
// XDG_CONFIG_HOME: made with the owner's rights only.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "env/process_state_testing.h"
#include "env/settings_path.h"
#include "fakehost/fake_providers.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace {

using fakehost::FakeStringProvider;

// The real file system under a private XDG_CONFIG_HOME.
TEST(SettingsPathOnDisk, FoldersComeIntoBeingOnDisk) {
  env::ResetEnvStateForTesting();
  platform::TempDir dir;
  platform::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Join("xdg"));
  FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetWorkerSettingsFilePath(&provider),
            platform::Utf8ToUtf16(dir.Join("xdg/Corvena/ZrConfig/cfg.ini")));
  struct stat info {};
  ASSERT_EQ(stat(dir.Join("xdg/Corvena/ZrConfig").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  env::ResetEnvStateForTesting();
}

} // namespace
