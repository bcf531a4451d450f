// Where the settings file lies, which folders come into being, and the path
// utilities around it.
#include "env/settings_path.h"

#include <gtest/gtest.h>

#include <optional>

#include "env/path_cases.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "platform/bstr.h"
#include "platform/path_rules.h"
#include "platform/testing/fake_files.h"
#include "platform/testing/scoped_install.h"

namespace {

using Paths = std::vector<std::u16string>;

using fakehost::FakeStringProvider;
using platform::NativePath;

// The settings paths are kept in process-wide state, so each test clears it on both sides: a path
// kept by one test would otherwise answer the next one's first question.
class SettingsPathTest : public testing::Test {
 protected:
  void SetUp() override {
    env::ResetEnvStateForTesting();
  }
  void TearDown() override {
    env::ResetEnvStateForTesting();
  }

  // The order of these two members matters: filesInstalled_ is built from files_, and members are
  // destroyed in reverse, so the fake outlives the object that refers to it.
  platform::FakeFiles files_;
  platform::ScopedFiles filesInstalled_{files_};
};

TEST_F(SettingsPathTest, BaseNameGivesTheFileInsideTheConfigFolder) {
  FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), NativePath(u"/home/u/.config/Corvena/ZrConfig/cfg.ini"));
  EXPECT_TRUE(files_.IsDirectory(NativePath(u"/home/u/.config/Corvena")));
  EXPECT_TRUE(files_.IsDirectory(NativePath(u"/home/u/.config/Corvena/ZrConfig")));
  // Parents come before children, and the list starts at /home because the fake begins with none
  // of these folders.
  EXPECT_EQ(files_.Created(),
            (Paths{NativePath(u"/home"), NativePath(u"/home/u"), NativePath(u"/home/u/.config"),
                   NativePath(u"/home/u/.config/Corvena"), NativePath(u"/home/u/.config/Corvena/ZrConfig")}));
}

// An empty name and an absent one both give no path, and neither outcome is kept, so the provider
// is asked three times until "cfg" arrives. From then on the kept path answers, which is why even
// a null provider gets it at the end.
TEST_F(SettingsPathTest, NoNameGivesNoPathAndAsksAgain) {
  FakeStringProvider provider(std::string(""));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  provider.Set(std::nullopt);
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  provider.Set("cfg");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), NativePath(u"/home/u/.config/Corvena/ZrConfig/cfg.ini"));
  EXPECT_EQ(provider.Calls(), 3);
  EXPECT_EQ(GetUiSettingsFilePath(nullptr), NativePath(u"/home/u/.config/Corvena/ZrConfig/cfg.ini"));
}

TEST_F(SettingsPathTest, NoProviderGivesNoPath) { EXPECT_EQ(GetWorkerSettingsFilePath(nullptr), u""); }

// The kept path is looked up before the provider or the config folder, so the second provider is
// never called and the new folder has no effect.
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
  EXPECT_EQ(GetUiSettingsFilePath(&ui), NativePath(u"/home/u/.config/Corvena/ZrConfig/ui.ini"));
  EXPECT_EQ(GetWorkerSettingsFilePath(&worker), NativePath(u"/home/u/.config/Corvena/ZrConfig/worker.ini"));
  // Here the caller's own string is the cache: it is filled with the path, and the value kept for
  // the UI or the worker plays no part.
  std::u16string own;
  EXPECT_EQ(GetSettingsFilePath(own, &ui), NativePath(u"/home/u/.config/Corvena/ZrConfig/ui.ini"));
  EXPECT_EQ(own, NativePath(u"/home/u/.config/Corvena/ZrConfig/ui.ini"));
}

// An empty config folder and a relative one are both refused before any folder is made. The
// refusal is not kept, so the absolute folder set last is used, with its double and trailing
// separators tidied: /x//cfg/ becomes /x/cfg.
TEST_F(SettingsPathTest, NoConfigFolderGivesNoPathUntilThereIsOne) {
  FakeStringProvider provider(std::string("cfg"));
  files_.SetConfigFolder(u"");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  files_.SetConfigFolder(u"relative/.config");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), u"");
  EXPECT_TRUE(files_.Created().empty());
  files_.SetConfigFolder(u"/x//cfg/");
  EXPECT_EQ(GetUiSettingsFilePath(&provider), NativePath(u"/x/cfg/Corvena/ZrConfig/cfg.ini"));
}

// Making the folders is a best effort: the path is returned, and no error shows, even when not one
// of them could be made.
TEST_F(SettingsPathTest, FolderThatCannotBeMadeStillGivesThePath) {
  files_.FailCreate(u"");
  FakeStringProvider provider(std::string("cfg"));
  EXPECT_EQ(GetUiSettingsFilePath(&provider), NativePath(u"/home/u/.config/Corvena/ZrConfig/cfg.ini"));
  EXPECT_TRUE(files_.Created().empty());
}

// Unlike the settings path, this folder follows a later change of the config folder. Its trailing
// separator is dropped, except for the root, which is nothing but a separator.
TEST_F(SettingsPathTest, AppDataFolderIsMadeWhenMissing) {
  files_.SetConfigFolder(u"/h/.config/");
  EXPECT_EQ(GetAppDataFolder(), NativePath(u"/h/.config"));
  EXPECT_TRUE(files_.IsDirectory(NativePath(u"/h/.config")));
  files_.SetConfigFolder(u"/");
  EXPECT_EQ(GetAppDataFolder(), NativePath(u"/"));
}

// Runs of either slash count as one separator, so the input means /a/b/c. With /a already there,
// two folders are made; the second call finds the whole chain, succeeds and leaves the count at 2.
TEST_F(SettingsPathTest, ChainCreatesOnlyWhatIsMissingInOrder) {
  files_.AddDirectories(NativePath(u"/a"));
  EXPECT_TRUE(CreateDirectoryChain(u"/a//b\\\\c/"));
  EXPECT_EQ(files_.Created(), (Paths{NativePath(u"/a/b"), NativePath(u"/a/b/c")}));
  EXPECT_TRUE(CreateDirectoryChain(u"/a/b/c"));
  EXPECT_EQ(files_.Created().size(), 2u);
}

TEST_F(SettingsPathTest, ChainRefusesRelativeAndEmptyPaths) {
  EXPECT_FALSE(CreateDirectoryChain(u"x/y"));
  EXPECT_FALSE(CreateDirectoryChain(u"x"));
  EXPECT_FALSE(CreateDirectoryChain(u""));
  EXPECT_TRUE(files_.Created().empty());
}

// Folders made before the failure stay: /a remains although the chain as a whole reports false.
TEST_F(SettingsPathTest, ChainStopsAtTheFirstFolderThatCannotBeMade) {
  files_.FailCreate(NativePath(u"/a/b"));
  EXPECT_FALSE(CreateDirectoryChain(u"/a/b/c"));
  EXPECT_EQ(files_.Created(), Paths{NativePath(u"/a")});
}

// The last component is taken as the file's name and never made a folder. A bare c.ini leaves no
// folder to make, which counts as failure.
TEST_F(SettingsPathTest, EnsureFileFolderMakesTheFoldersOfAFile) {
  EXPECT_TRUE(EnsureFileFolder(u"/a/b/c.ini"));
  EXPECT_EQ(files_.Created(), (Paths{NativePath(u"/a"), NativePath(u"/a/b")}));
  EXPECT_FALSE(EnsureFileFolder(u"c.ini"));
}

// The module path is read afresh on each call, so the emptied one shows at once.
TEST_F(SettingsPathTest, ModulePathsAreNormalised) {
  files_.SetExecutablePath(u"/opt//host\\bin/client");
  files_.SetModulePath(u"/opt/host/lib//libtallyhawk.so");
  EXPECT_EQ(GetModulePath(ModuleKind::Executable), NativePath(u"/opt/host/bin/client"));
  EXPECT_EQ(GetModulePath(ModuleKind::Reporter), NativePath(u"/opt/host/lib/libtallyhawk.so"));
  files_.SetModulePath(u"");
  EXPECT_EQ(GetModulePath(ModuleKind::Reporter), u"");
}

using env_test::PathCase;

class PathUtilitiesTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathUtilitiesTest, Transforms) {
  EXPECT_EQ(platform::path::Normalize(GetParam().input), GetParam().normalised);
  EXPECT_EQ(EnsureTrailingSeparator(GetParam().input), GetParam().withSeparator);
  EXPECT_EQ(RemoveFileName(GetParam().input), GetParam().folder);
}

// Answers written with "/" and compared in the platform's separator.
PathCase Native(std::u16string input, std::u16string_view normalised, std::u16string_view withSeparator,
                std::u16string_view folder) {
  // The input is passed on unconverted, so its mixed separators reach the functions as written.
  return PathCase{std::move(input), NativePath(normalised), NativePath(withSeparator), NativePath(folder)};
}

// A trailing run shrinks to one separator but is not removed: a\/b// becomes a/b/, whose folder is
// a/b. The empty path gains a separator and turns into the root. The last row ends in a lone
// surrogate, which must come through unchanged: the functions work on UTF-16 units and do not
// check the text.
INSTANTIATE_TEST_SUITE_P(Cases, PathUtilitiesTest,
                         testing::Values(Native(u"C://a///b/c", u"C:/a/b/c", u"C:/a/b/c/", u"C:/a/b"),
                                         Native(u"", u"", u"/", u""),
                                         Native(u"/", u"/", u"/", u""),
                                         Native(u"a\\/b//", u"a/b/", u"a/b/", u"a/b"),
                                         Native(u"c.ini", u"c.ini", u"c.ini/", u""),
                                         Native(u"/h/\u00E9/\xD800", u"/h/\u00E9/\xD800",
                                                u"/h/\u00E9/\xD800/", u"/h/\u00E9")));
// These rows skip Native because their answers already hold for the platform being built.
INSTANTIATE_TEST_SUITE_P(Platform, PathUtilitiesTest, testing::ValuesIn(env_test::PlatformPathCases()));

}  // namespace
