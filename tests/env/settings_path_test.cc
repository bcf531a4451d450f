// Where the settings file lies, which folders come into being, and the path
// utilities around it.
#include "env/settings_path.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "platform/bstr.h"
#include "platform/path_rules.h"
#include "platform/testing/fake_files.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace {

using Paths = std::vector<std::u16string>;

using fakehost::FakeStringProvider;

class SettingsPathTest : public testing::Test {
 protected:
  void SetUp() override {
    env::ResetEnvStateForTesting();
  }
  void TearDown() override {
    env::ResetEnvStateForTesting();
  }

  platform::FakeFiles files_;
  platform::ScopedFiles filesInstalled_{files_};
};

TEST_F(SettingsPathTest, BaseNameGivesTheFileInsideTheConfigFolder) {
  FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"/home/u/.config/Corvena/ZrConfig/cfg.ini");
  EXPECT_TRUE(files_.IsDirectory(u"/home/u/.config/Corvena"));
  EXPECT_TRUE(files_.IsDirectory(u"/home/u/.config/Corvena/ZrConfig"));
  EXPECT_EQ(files_.Created(), (Paths{u"/home", u"/home/u", u"/home/u/.config", u"/home/u/.config/Corvena",
                                     u"/home/u/.config/Corvena/ZrConfig"}));
}

TEST_F(SettingsPathTest, NoNameGivesNoPathAndAsksAgain) {
  FakeStringProvider provider(std::string(""));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  provider.Set(std::nullopt);
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  provider.Set("cfg");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"/home/u/.config/Corvena/ZrConfig/cfg.ini");
  EXPECT_EQ(provider.Calls(), 3);
  EXPECT_EQ(GetUiSettingsFilePath(nullptr), u"/home/u/.config/Corvena/ZrConfig/cfg.ini");
}

TEST_F(SettingsPathTest, NoProviderGivesNoPath) { EXPECT_EQ(GetWorkerSettingsFilePath(nullptr), u""); }

TEST_F(SettingsPathTest, FirstPathStaysWhateverComesLater) {
  FakeStringProvider first(std::string("cfg"));
  FakeStringProvider second(std::string("other"));
  const std::u16string path = GetUiSettingsFilePath(&first);
  EXPECT_EQ(GetUiSettingsFilePath(&second), path);
  files_.SetConfigFolder(u"/elsewhere");
  EXPECT_EQ(GetUiSettingsFilePath(&first), path);
  EXPECT_EQ(first.Calls(), 1);
  EXPECT_EQ(second.Calls(), 0);
}

TEST_F(SettingsPathTest, EachThreadKeepsItsOwnCache) {
  FakeStringProvider ui(std::string("ui"));
  FakeStringProvider worker(std::string("worker"));
  EXPECT_EQ(GetUiSettingsFilePath(&ui), u"/home/u/.config/Corvena/ZrConfig/ui.ini");
  EXPECT_EQ(GetWorkerSettingsFilePath(&worker), u"/home/u/.config/Corvena/ZrConfig/worker.ini");
  std::u16string own;
  EXPECT_EQ(GetSettingsFilePath(own, &ui), u"/home/u/.config/Corvena/ZrConfig/ui.ini");
  EXPECT_EQ(own, u"/home/u/.config/Corvena/ZrConfig/ui.ini");
}

TEST_F(SettingsPathTest, NoConfigFolderGivesNoPathUntilThereIsOne) {
  FakeStringProvider provider(std::string("cfg"));
  files_.SetConfigFolder(u"");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  files_.SetConfigFolder(u"relative/.config");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  EXPECT_TRUE(files_.Created().empty());
  files_.SetConfigFolder(u"/x//cfg/");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"/x/cfg/Corvena/ZrConfig/cfg.ini");
}

TEST_F(SettingsPathTest, FolderThatCannotBeMadeStillGivesThePath) {
  files_.FailCreate(u"");
  FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"/home/u/.config/Corvena/ZrConfig/cfg.ini");
  EXPECT_TRUE(files_.Created().empty());
}

TEST_F(SettingsPathTest, AppDataFolderIsMadeWhenMissing) {
  files_.SetConfigFolder(u"/h/.config/");
  EXPECT_EQ(GetAppDataFolder(), u"/h/.config");
  EXPECT_TRUE(files_.IsDirectory(u"/h/.config"));
  files_.SetConfigFolder(u"/");
  EXPECT_EQ(GetAppDataFolder(), u"/");
}

TEST_F(SettingsPathTest, ChainCreatesOnlyWhatIsMissingInOrder) {
  files_.AddDirectories(u"/a");
  EXPECT_TRUE(CreateDirectoryChain(u"/a//b\\\\c/"));
  EXPECT_EQ(files_.Created(), (Paths{u"/a/b", u"/a/b/c"}));
  EXPECT_TRUE(CreateDirectoryChain(u"/a/b/c"));
  EXPECT_EQ(files_.Created().size(), 2u);
}

TEST_F(SettingsPathTest, ChainRefusesRelativeAndEmptyPaths) {
  EXPECT_FALSE(CreateDirectoryChain(u"x/y"));
  EXPECT_FALSE(CreateDirectoryChain(u"x"));
  EXPECT_FALSE(CreateDirectoryChain(u""));
  EXPECT_TRUE(files_.Created().empty());
}

TEST_F(SettingsPathTest, ChainStopsAtTheFirstFolderThatCannotBeMade) {
  files_.FailCreate(u"/a/b");
  EXPECT_FALSE(CreateDirectoryChain(u"/a/b/c"));
  EXPECT_EQ(files_.Created(), Paths{u"/a"});
}

TEST_F(SettingsPathTest, EnsureFileFolderMakesTheFoldersOfAFile) {
  EXPECT_TRUE(EnsureFileFolder(u"/a/b/c.ini"));
  EXPECT_EQ(files_.Created(), (Paths{u"/a", u"/a/b"}));
  EXPECT_FALSE(EnsureFileFolder(u"c.ini"));
}

TEST_F(SettingsPathTest, ModulePathsAreNormalised) {
  files_.SetExecutablePath(u"/opt//host\\bin/client");
  files_.SetModulePath(u"/opt/host/lib//libtallyhawk.so");
  EXPECT_EQ(GetModulePath(ModuleKind::Executable), u"/opt/host/bin/client");
  EXPECT_EQ(GetModulePath(ModuleKind::Reporter), u"/opt/host/lib/libtallyhawk.so");
  files_.SetModulePath(u"");
  EXPECT_EQ(GetModulePath(ModuleKind::Reporter), u"");
}

struct PathCase {
  std::u16string input;
  std::u16string normalised;
  std::u16string withSeparator;
  std::u16string folder;
};

class PathUtilitiesTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathUtilitiesTest, Transforms) {
  EXPECT_EQ(platform::path::Normalize(GetParam().input), GetParam().normalised);
  EXPECT_EQ(EnsureTrailingSeparator(GetParam().input), GetParam().withSeparator);
  EXPECT_EQ(RemoveFileName(GetParam().input), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathUtilitiesTest,
                         testing::Values(PathCase{u"C://a///b/c", u"C:/a/b/c", u"C:/a/b/c/", u"C:/a/b"},
                                         PathCase{u"", u"", u"/", u""},
                                         PathCase{u"/", u"/", u"/", u""},
                                         PathCase{u"//a", u"/a", u"/a/", u""},
                                         PathCase{u"\\\\server\\x", u"/server/x", u"/server/x/", u"/server"},
                                         PathCase{u"a\\/b//", u"a/b/", u"a/b/", u"a/b"},
                                         PathCase{u"c.ini", u"c.ini", u"c.ini/", u""},
                                         PathCase{u"/h/\u00E9/\xD800", u"/h/\u00E9/\xD800",
                                                  u"/h/\u00E9/\xD800/", u"/h/\u00E9"}));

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

}  // namespace
