// Locale-aware comparison on every platform: texts after a NUL take part,
// and invalid UTF-16 never trips it. How a NUL and a lone surrogate weigh is
// the platform's own rule (tests/platform/<backend>/).
#include "platform/collate.h"

#include <gtest/gtest.h>

#include <map>

namespace platform {
namespace {

using namespace std::string_literals;

struct OrderCase {
  const char* name;
  std::u16string less;
  std::u16string greater;
};

class CollateOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(CollateOrderTest, OrdersBothWays) {
  EXPECT_LT(CollateCompare(GetParam().less, GetParam().greater), 0);
  EXPECT_GT(CollateCompare(GetParam().greater, GetParam().less), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollateOrderTest,
    testing::Values(OrderCase{"LastLetter", u"abc", u"abd"}, OrderCase{"Prefix", u"zr", u"zr_pgin"},
                    OrderCase{"EmptyFirst", u"", u"a"},
                    OrderCase{"AfterEmbeddedNul", u"a\0b"s, u"a\0c"s}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(Collate, EqualTexts) {
  EXPECT_EQ(CollateCompare(u"zr_vst", u"zr_vst"), 0);
  EXPECT_EQ(CollateCompare(u"x\0y"s, u"x\0y"s), 0);
  EXPECT_TRUE(CollateEqual(u"", u""));
}

TEST(Collate, CollateLessKeysAMap) {
  std::map<std::u16string, int, CollateLess> table{{u"os", 1}, {u"ctime", 2}, {u"app_vr", 3}};
  std::vector<std::u16string> keys;
  for (const auto& [key, value] : table) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"app_vr", u"ctime", u"os"}));
  EXPECT_EQ(table.count(u"ctime"), 1u);
}

}  // namespace
}  // namespace platform
