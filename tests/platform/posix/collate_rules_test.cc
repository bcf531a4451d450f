// The POSIX collation's own rules: a NUL weighs as a character, so a text
// with more pieces after a NUL sorts later, and a lone surrogate compares as
// the replacement character it is converted to.
#include <gtest/gtest.h>

#include <string>

#include "platform/collate.h"

namespace platform {
namespace {

using namespace std::string_literals;

TEST(PosixCollate, ATrailingNulMakesATextLonger) {
  EXPECT_LT(CollateCompare(u"a", u"a\0"s), 0);
  EXPECT_GT(CollateCompare(u"a\0"s, u"a"), 0);
  EXPECT_LT(CollateCompare(u"a\0b"s, u"a\0b\0"s), 0);
  EXPECT_GT(CollateCompare(u"a\0b\0"s, u"a\0b"s), 0);
}

TEST(PosixCollate, LoneSurrogatesCompareAsReplacementCharacters) {
  EXPECT_EQ(CollateCompare(u"a\xD800", u"a\xFFFD"), 0);
  EXPECT_EQ(CollateCompare(u"\xDC00", u"\xFFFD"), 0);
  EXPECT_NE(CollateCompare(u"\xD83D\xDE00", u"\xFFFD"), 0);
}

}  // namespace
}  // namespace platform
