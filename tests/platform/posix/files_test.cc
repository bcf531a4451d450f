// The POSIX file system facility against a real temporary directory.
#include "platform/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace platform {
namespace {

using namespace std::string_literals;

// An absent value (nullopt) and an empty string are different inputs here, with rows for both. An
// empty `expected` means that no folder is found.
struct ConfigCase {
  const char* name;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::u16string expected;
};

class ConfigFolderTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFolderTest, FollowsTheEnvironment) {
  ScopedEnv xdg("XDG_CONFIG_HOME", GetParam().xdg);
  ScopedEnv home("HOME", GetParam().home);
  EXPECT_EQ(GetFiles().ConfigFolder(), GetParam().expected);
}

// A variable counts only if it holds an absolute path: "rel/cfg" and "" fall through to HOME, and
// HOME "h" gives an empty result. "/h/" must not yield "/h//.config". The row names become part of
// the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFolderTest,
    testing::Values(ConfigCase{"XdgWins", "/x/cfg", "/h", u"/x/cfg"},
                    ConfigCase{"RelativeXdgIgnored", "rel/cfg", "/h", u"/h/.config"},
                    ConfigCase{"EmptyXdgIgnored", "", "/h", u"/h/.config"},
                    ConfigCase{"HomeWithSlash", std::nullopt, "/h/", u"/h/.config"},
                    ConfigCase{"RelativeHomeGivesNone", std::nullopt, "h", u""},
                    ConfigCase{"NeitherGivesNone", std::nullopt, std::nullopt, u""},
                    ConfigCase{"Utf8Home", std::nullopt, "/h\xC3\xA9", u"/h\u00E9/.config"}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

class FilesTest : public testing::Test {
 protected:
  std::u16string Path(const std::string& name) { return Utf8ToUtf16(dir_.Join(name)); }
  // lstat does not follow links, so even a dangling symbolic link counts as existing.
  bool Exists(const std::string& name) {
    struct stat info {};
    return lstat(dir_.Join(name).c_str(), &info) == 0;
  }

  TempDir dir_;
  Files& files_ = GetFiles();
};

TEST_F(FilesTest, CreatesOneDirectoryPrivateToTheUser) {
  ASSERT_FALSE(dir_.Path().empty());
  EXPECT_FALSE(files_.IsDirectory(Path("d")));
  EXPECT_TRUE(files_.MakeDirectory(Path("d")));
  EXPECT_TRUE(files_.IsDirectory(Path("d")));
  struct stat info {};
  ASSERT_EQ(stat(dir_.Join("d").c_str(), &info), 0);
  // st_mode also carries the file type; the mask keeps the permission bits, and 0700 leaves group
  // and others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(files_.MakeDirectory(Path("d")));
}

TEST_F(FilesTest, RefusesWhatItCannotMake) {
  EXPECT_FALSE(files_.MakeDirectory(Path("missing/child")));
  EXPECT_FALSE(files_.MakeDirectory(u""));
  // A NUL would cut the path short and name another directory.
  EXPECT_FALSE(files_.MakeDirectory(Path("cut") + u"\0tail"s));
  // The false result alone would not show that "cut" had been created on the way.
  EXPECT_FALSE(Exists("cut"));
  // The s suffix keeps the NUL in the string. Cut there, the path would name the existing
  // temporary directory and the answer would be true.
  EXPECT_FALSE(files_.IsDirectory(dir_.Path16() + u"\0"s));
}

TEST_F(FilesTest, CanOpenForReadOnlyExistingFiles) {
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the checks.
  std::ofstream(dir_.Join("f")) << "x";
  EXPECT_TRUE(files_.CanOpenForRead(Path("f")));
  EXPECT_FALSE(files_.IsDirectory(Path("f")));
  EXPECT_FALSE(files_.CanOpenForRead(Path("nothing")));
  // Opening a directory read-only succeeds on POSIX, so a bare open() would not give this answer.
  EXPECT_FALSE(files_.CanOpenForRead(dir_.Path16()));
  EXPECT_FALSE(files_.CanOpenForRead(u""));
}

TEST(FilesPaths, ExecutableAndModuleAreThisTestProgram) {
  char resolved[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
  EXPECT_EQ(GetFiles().ExecutablePath(), Utf8ToUtf16(resolved));
  // The platform code is linked into the test executable.
  EXPECT_EQ(GetFiles().ModulePath(), GetFiles().ExecutablePath());
}

}  // namespace
}  // namespace platform
