// Collation through VarBstrCmp under the user's default locale: the
// system's order, including what it treats as equal (a NUL carries no
// weight), and invalid UTF-16 that is compared rather than refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/collate.h"

namespace platform {
namespace {

using namespace std::string_literals;

TEST(Win32Collate, OrdersLikeTheSystem) {
  EXPECT_LT(CollateCompare(u"abc", u"abd"), 0);
  EXPECT_GT(CollateCompare(u"zr_pgin", u"zr"), 0);
  EXPECT_LT(CollateCompare(u"", u"a"), 0);
  EXPECT_EQ(CollateCompare(u"zr_vst", u"zr_vst"), 0);
  EXPECT_NE(CollateCompare(u"a", u"A"), 0) << "no flags: letter case counts";
}

TEST(Win32Collate, TextsAfterANulStillTakePart) {
  EXPECT_LT(CollateCompare(u"a\0b"s, u"a\0c"s), 0);
  EXPECT_GT(CollateCompare(u"a\0c"s, u"a\0b"s), 0);
}

TEST(Win32Collate, ANulCarriesNoWeight) {
  EXPECT_EQ(CollateCompare(u"a", u"a\0"s), 0);
  EXPECT_EQ(CollateCompare(u"a\0b"s, u"a\0b\0"s), 0);
}

TEST(Win32Collate, InvalidUtf16IsComparedNotRefused) {
  const int order = CollateCompare(u"a\xD800", u"a\xDC00");
  EXPECT_EQ(order, -CollateCompare(u"a\xDC00", u"a\xD800"));
  EXPECT_EQ(CollateCompare(u"\xD800", u"\xD800"), 0);
}

}  // namespace
}  // namespace platform
