// The system's profile calls through the profile facility: values written
// with WritePrivateProfileStringW read back, defaults for what is missing,
// and a settings folder whose path leaves ASCII.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

class Win32ProfileTest : public testing::Test {
 protected:
  // A folder under the temporary one whose name needs UTF-16: a narrow
  // (*A) call anywhere on the way would not find it.
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    folder = temp.Path16() + u"\\Jos\u00e9 \u6771\u4eac \U0001F600";
    ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr));
    file = folder + u"\\settings.ini";
  }

  TempDir temp;
  std::u16string folder;
  std::u16string file;
  Profile& profile = GetProfile();
};

TEST_F(Win32ProfileTest, WrittenValuesReadBack) {
  ASSERT_TRUE(profile.WriteStrings(file, {{u"ZrSeq", u"Count", u"42"}, {u"ZrSeq", u"Name", u"\u00e9t\u00e9"},
                                          {u"Other", u"Count", u"-7x"}}));
  EXPECT_EQ(profile.GetInt(file, u"ZrSeq", u"Count", 0), 42);
  EXPECT_EQ(profile.GetInt(file, u"zrseq", u"COUNT", 0), 42);
  EXPECT_EQ(profile.GetString(file, u"ZrSeq", u"Name", u"", 100), u"\u00e9t\u00e9");
  EXPECT_EQ(profile.GetInt(file, u"Other", u"Count", 0), -7);
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.c_str())) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(Win32ProfileTest, LaterWriteReplacesValue) {
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"1"));
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"2"));
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"", 100), u"2");
}

TEST_F(Win32ProfileTest, MissingGivesDefault) {
  EXPECT_EQ(profile.GetInt(file, u"S", u"K", 9), 9);
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"fallback", 100), u"fallback");
  ASSERT_TRUE(profile.WriteString(file, u"S", u"Text", u"abc"));
  EXPECT_EQ(profile.GetInt(file, u"S", u"Text", 5), 0) << "no digits reads as 0, as the system does";
  EXPECT_EQ(profile.GetInt(file, u"S", u"Missing", 5), 5);
}

TEST_F(Win32ProfileTest, LongValueIsCut) {
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"abcdefgh"));
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"", 3), u"abc");
}

TEST_F(Win32ProfileTest, PathsThatNameNoFileFailWithoutWriting) {
  using namespace std::string_literals;
  EXPECT_FALSE(profile.WriteString(u"", u"S", u"K", u"v"));
  EXPECT_FALSE(profile.WriteString(file + u"\0tail"s, u"S", u"K", u"v"));
  EXPECT_FALSE(profile.WriteString(folder + u"\\missing\\x.ini", u"S", u"K", u"v"));
  EXPECT_EQ(profile.GetInt(file + u"\0tail"s, u"S", u"K", 3), 3);
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.c_str())), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace platform
