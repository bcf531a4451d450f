// The POSIX path rules: "/" written, "/" and "\" read as separators, a
// leading separator the only root, and joins that never double a separator.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace platform::path {
namespace {

// A colon is no separator because drive letters mean nothing here. NUL is checked because a search
// through a terminated list of separators could match the terminator.
TEST(PosixPathRules, SeparatorsAsReadAndWritten) {
  EXPECT_EQ(Separator(), u'/');
  EXPECT_TRUE(IsSeparator(u'/'));
  EXPECT_TRUE(IsSeparator(u'\\'));
  EXPECT_FALSE(IsSeparator(u':'));
  EXPECT_FALSE(IsSeparator(u'\0'));
}

// `root` counts the leading UTF-16 units that form the root, so 0 marks a relative path.
struct RootCase {
  std::u16string path;
  size_t root;
};

TEST(PosixPathRules, OnlyALeadingSeparatorIsARoot) {
  const RootCase cases[] = {
      {u"/", 1},          {u"/home/u", 1},         {u"//server/x", 1}, {u"\\tmp", 1},
      {u"", 0},           {u"home/u", 0},          {u".", 0},          {u"~/x", 0},
      {u"C:\\Users\\u", 0}, {u"C:/Users/u", 0},
  };
  // "//server/x" has a root of 1, not a server prefix, and "C:/Users/u" is relative. IsAbsolute()
  // must agree with RootLength() in each row.
  for (const RootCase& row : cases) {
    EXPECT_EQ(RootLength(row.path), row.root) << testing::PrintToString(row.path);
    EXPECT_EQ(IsAbsolute(row.path), row.root > 0) << testing::PrintToString(row.path);
  }
}

struct TextCase {
  std::u16string in;
  std::u16string out;
};

// Units other than separators pass through untouched, even an unpaired surrogate or a NUL. The NUL
// row needs explicit lengths: 7 units shrink to 6 as "//" becomes "/".
TEST(PosixPathRules, NormalizeWritesOneSlashPerRun) {
  const TextCase cases[] = {
      {u"", u""},
      {u"/", u"/"},
      {u"///", u"/"},
      {u"/a//b///c/", u"/a/b/c/"},
      {u"\\\\server\\share", u"/server/share"},
      {u"a\\/\\b", u"a/b"},
      {u"C:\\Users\\u", u"C:/Users/u"},
      {u"/h/\u00E9/\xD800", u"/h/\u00E9/\xD800"},
      {std::u16string(u"/a\0b//c", 7), std::u16string(u"/a\0b/c", 6)},
  };
  for (const TextCase& row : cases) EXPECT_EQ(Normalize(row.in), row.out) << testing::PrintToString(row.in);
}

struct JoinCase {
  std::u16string folder;
  std::u16string name;
  std::u16string joined;
};

// A trailing "\" counts as the separator and is kept, not rewritten. An empty folder adds nothing,
// since a leading "/" would turn a relative name into an absolute path.
TEST(PosixPathRules, JoinPutsOneSeparatorBetween) {
  const JoinCase cases[] = {
      {u"/h/.config", u"Corvena", u"/h/.config/Corvena"},
      {u"/h/.config/", u"Corvena", u"/h/.config/Corvena"},
      {u"/", u"Corvena", u"/Corvena"},
      {u"C:\\cfg\\", u"x.ini", u"C:\\cfg\\x.ini"},
      {u"", u"x.ini", u"x.ini"},
      {u"/a", u"", u"/a/"},
      {u"rel", u"x", u"rel/x"},
  };
  for (const JoinCase& row : cases)
    EXPECT_EQ(Join(row.folder, row.name), row.joined) << testing::PrintToString(row.folder);
}

}  // namespace
}  // namespace platform::path
