// The in-memory file system keeps mkdir's rules and fails on cue.
#include "platform/testing/fake_files.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Drives the in-memory file system through directory creation, chosen paths, forced failures and
// open checks, with a new instance in each test. MakeDirectory needs an existing parent, whereas
// AddDirectories brings in the whole chain above a path at once.
TEST(FakeFiles, MakesDirectoriesOnlyUnderExistingParents) {
  FakeFiles files;
  EXPECT_TRUE(files.IsDirectory(u"/"));
  EXPECT_FALSE(files.MakeDirectory(u"/a/b"));
  EXPECT_TRUE(files.MakeDirectory(u"/a"));
  EXPECT_FALSE(files.MakeDirectory(u"/a"));
  EXPECT_TRUE(files.MakeDirectory(u"/a/b"));
  EXPECT_FALSE(files.MakeDirectory(u"relative"));
  // Refused calls leave no trace: of five attempts, the two that succeeded are listed, in order.
  EXPECT_EQ(files.Created(), (std::vector<std::u16string>{u"/a", u"/a/b"}));
}

TEST(FakeFiles, FailuresOnCue) {
  FakeFiles files;
  files.AddDirectories(u"/home/u/.config");
  EXPECT_TRUE(files.IsDirectory(u"/home"));
  EXPECT_TRUE(files.IsDirectory(u"/home/u/.config"));
  files.FailCreate(u"/home/u/.config/x");
  EXPECT_FALSE(files.MakeDirectory(u"/home/u/.config/x"));
  EXPECT_TRUE(files.MakeDirectory(u"/home/u/.config/y"));
  // The empty path is not matched literally: z was never named as a failure, yet it is refused.
  files.FailCreate(u"");
  EXPECT_FALSE(files.MakeDirectory(u"/home/u/.config/z"));
  files.SetConfigFolder(u"");
  EXPECT_EQ(files.ConfigFolder(), u"");
}

TEST(FakeFiles, ChosenProgramPathsAndReadableFiles) {
  FakeFiles files;
  files.SetExecutablePath(u"/opt/host/bin/client");
  files.SetModulePath(u"/opt/host/lib/libtallyhawk.so");
  files.AddReadableFile(u"/opt/host/bin/client");
  EXPECT_EQ(files.ExecutablePath(), u"/opt/host/bin/client");
  EXPECT_EQ(files.ModulePath(), u"/opt/host/lib/libtallyhawk.so");
  EXPECT_TRUE(files.CanOpenForRead(u"/opt/host/bin/client"));
  EXPECT_FALSE(files.CanOpenForRead(u"/opt/host/lib/libtallyhawk.so"));
  EXPECT_FALSE(files.MakeDirectory(u"/opt/host/bin/client"));
}

TEST(FakeFiles, RecordsEveryOpenCheckAndForgetsReadableFilesOnCue) {
  FakeFiles files;
  files.AddReadableFile(u"/a");
  EXPECT_TRUE(files.CanOpenForRead(u"/a"));
  files.ClearReadableFiles();
  EXPECT_FALSE(files.CanOpenForRead(u"/a"));
  EXPECT_FALSE(files.CanOpenForRead(u"/b"));
  // Checks that fail are recorded like those that succeed, and repeats are kept: /a appears once
  // from before the clear and once from after it.
  EXPECT_EQ(files.OpenChecks(), (std::vector<std::u16string>{u"/a", u"/a", u"/b"}));
}

}  // namespace
}  // namespace platform
