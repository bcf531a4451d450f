// The Windows file system facility: the application-data folder, folder
// tests and creation on UTF-16 paths, and the executable's own file.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

TEST(Win32Files, ConfigFolderIsAnExistingAbsoluteFolder) {
  Files& files = GetFiles();
  const std::u16string folder = files.ConfigFolder();
  // At least three characters make the substr(1, 2) below meaningful: the shortest folder that
  // passes is a bare drive root such as C:\.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder.substr(1, 2), u":\\");
  EXPECT_TRUE(files.IsDirectory(folder));
}

TEST(Win32Files, CreatesAndTestsFoldersOnUtf16Paths) {
  using namespace std::string_literals;
  TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  Files& files = GetFiles();
  // U+0416 has no form in code page 1252, so a narrow call on the way would miss this folder.
  const std::u16string folder = temp.Path16() + u"\\\u00fcber \u0416";
  EXPECT_FALSE(files.IsDirectory(folder));
  ASSERT_TRUE(files.MakeDirectory(folder));
  EXPECT_TRUE(files.IsDirectory(folder));
  EXPECT_FALSE(files.MakeDirectory(folder)) << "an existing folder is not made again";
  EXPECT_FALSE(files.CanOpenForRead(folder)) << "a folder is not a readable file";
  EXPECT_FALSE(files.MakeDirectory(folder + u"\\a\\b")) << "one level at a time";
  // The folder exists by now, so a path cut at the embedded NUL would name it and answer true;
  // false shows that the whole string counts.
  EXPECT_FALSE(files.IsDirectory(folder + u"\0x"s));
  EXPECT_FALSE(files.MakeDirectory(u""));
}

TEST(Win32Files, ReadsAnExistingFileOnly) {
  TempDir temp;
  Files& files = GetFiles();
  const std::u16string file = temp.Path16() + u"\\\u00e9.txt";
  EXPECT_FALSE(files.CanOpenForRead(file));
  // CREATE_NEW fails if the file is already there, which backs up the check above. The share mode
  // is 0, so the handle has to be closed before CanOpenForRead can succeed.
  const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(file.c_str()), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  EXPECT_TRUE(files.CanOpenForRead(file));
}

TEST(Win32Files, ExecutableAndModuleAreThisProgram) {
  Files& files = GetFiles();
  const std::u16string executable = files.ExecutablePath();
  // Keeps size() - 4 from wrapping below zero, and asks for a name before the extension.
  ASSERT_GT(executable.size(), 4u);
  EXPECT_EQ(executable.substr(executable.size() - 4), u".exe");
  EXPECT_TRUE(files.CanOpenForRead(executable));
  EXPECT_EQ(files.ModulePath(), executable) << "the backend is linked into the test program";
}

}  // namespace
}  // namespace platform
