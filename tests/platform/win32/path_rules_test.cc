// The Windows path rules: "\" written, "\" and "/" read as separators,
// drives, shares and a lone separator as roots, and joins that never double
// a separator.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace platform::path {
namespace {

TEST(Win32PathRules, SeparatorsAsReadAndWritten) {
  EXPECT_EQ(Separator(), u'\\');
  EXPECT_TRUE(IsSeparator(u'\\'));
  EXPECT_TRUE(IsSeparator(u'/'));
  EXPECT_FALSE(IsSeparator(u':'));
  EXPECT_FALSE(IsSeparator(u'\0'));
}

struct RootCase {
  std::u16string path;
  size_t root;
};

TEST(Win32PathRules, DrivesSharesAndALeadingSeparatorAreRoots) {
  // The root includes the separator after it when there is one: "\\server\share" is 2 + 6 + 1 + 5
  // = 14 units, and 15 with a following "\". "C:" and "C:relative" depend on the drive's current
  // folder, so they have no root. A share needs both names, and a drive letter must be an ASCII
  // letter.
  const RootCase cases[] = {
      {u"C:\\Users\\u", 3},      {u"c:/x", 3},           {u"C:\\", 3},
      {u"\\\\server\\share\\x", 15}, {u"//server/share", 14}, {u"\\tmp", 1},
      {u"\\", 1},                {u"", 0},               {u"C:", 0},
      {u"C:relative", 0},        {u"1:\\x", 0},          {u"\\\\server", 0},
      {u"\\\\\\share", 0},       {u"home\\u", 0},        {u"\u00C9:\\x", 0},
  };
  for (const RootCase& row : cases) {
    EXPECT_EQ(RootLength(row.path), row.root) << testing::PrintToString(row.path);
    // A path is absolute exactly when it has a root, so the two functions must agree on every row.
    EXPECT_EQ(IsAbsolute(row.path), row.root > 0) << testing::PrintToString(row.path);
  }
}

struct TextCase {
  std::u16string in;
  std::u16string out;
};

TEST(Win32PathRules, NormalizeWritesOneBackslashPerRunAndKeepsAShare) {
  // A leading run of two or more separators before a share becomes exactly two, other runs become
  // one, and a trailing one is kept. A lone surrogate passes through unchanged. The last row gives
  // its lengths, 9 and 8, because a string built from the bare literal would end at the embedded
  // NUL.
  const TextCase cases[] = {
      {u"", u""},
      {u"C:/Users//u/", u"C:\\Users\\u\\"},
      {u"\\\\server\\\\share", u"\\\\server\\share"},
      {u"///server/share", u"\\\\server\\share"},
      {u"a\\/\\b", u"a\\b"},
      {u"\\", u"\\"},
      {u"C:\\h\\\u00E9\\\xD800", u"C:\\h\\\u00E9\\\xD800"},
      {std::u16string(u"C:\\a\0b//c", 9), std::u16string(u"C:\\a\0b\\c", 8)},
  };
  for (const TextCase& row : cases) EXPECT_EQ(Normalize(row.in), row.out) << testing::PrintToString(row.in);
}

struct JoinCase {
  std::u16string folder;
  std::u16string name;
  std::u16string joined;
};

TEST(Win32PathRules, JoinPutsOneSeparatorBetween) {
  // Join does not normalize: "C:/cfg/" keeps its slashes and already ends in a separator, so none
  // is added. An empty folder gives the bare name, since a separator in front would turn a
  // relative name into a rooted one.
  const JoinCase cases[] = {
      {u"C:\\Users\\u\\AppData\\Roaming", u"Corvena", u"C:\\Users\\u\\AppData\\Roaming\\Corvena"},
      {u"C:\\cfg\\", u"x.ini", u"C:\\cfg\\x.ini"},
      {u"C:/cfg/", u"x.ini", u"C:/cfg/x.ini"},
      {u"C:\\", u"x", u"C:\\x"},
      {u"", u"x.ini", u"x.ini"},
      {u"rel", u"x", u"rel\\x"},
  };
  for (const JoinCase& row : cases)
    EXPECT_EQ(Join(row.folder, row.name), row.joined) << testing::PrintToString(row.folder);
}

}  // namespace
}  // namespace platform::path
