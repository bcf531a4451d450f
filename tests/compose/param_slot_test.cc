// Slots in an event's key/value set: replace semantics, and nodes reused
// from a finished event never carry its keys or values into the next one.
#include "compose/param_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace compose {
namespace {

TEST(ParamSlot, InsertsEmptyForANewKeyAndGivesTheValueOfAPresentOne) {
  ParamMap params;
  EXPECT_EQ(Slot(params, "k"), "");
  Slot(params, "k") = "first";
  EXPECT_EQ(Slot(params, "k"), "first");
  Slot(params, "k") = "second";
  Slot(params, "\xC3\xA9") = "e";
  Slot(params, "") = "empty key";
  EXPECT_EQ(params, (ParamMap{{"", "empty key"}, {"k", "second"}, {"\xC3\xA9", "e"}}));
  Recycle(params);
  EXPECT_TRUE(params.empty());
}

TEST(ParamSlot, ReusedNodesStartWithTheNewKeyAndAnEmptyValue) {
  // More pairs than are kept, some larger than what is kept, over several
  // events on one thread: each event holds exactly its own pairs.
  for (int round = 0; round < 4; ++round) {
    ParamMap params;
    ParamMap expected;
    for (int i = 0; i < 150; ++i) {
      const std::string key = "key" + std::to_string((i * 7 + round) % 150);
      std::string& value = Slot(params, key);
      EXPECT_EQ(value, "") << key;
      value = std::string(i % 3 == 0 ? 5000 : 20, static_cast<char>('a' + round));
      expected[key] = value;
    }
    EXPECT_EQ(params, expected);
    Recycle(params);
    EXPECT_TRUE(params.empty());
  }
}

TEST(ParamSlot, WritesErasesAndCopiesAsAnOrderedMapDoes) {
  // Keys out of order, replaced, erased from the middle and the ends, and
  // written again into the freed storage; copies keep the same pairs.
  ParamMap params;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 400; ++i) {
    const std::string key = "k" + std::to_string((i * 37) % 23);
    if (i % 5 == 4 && !params.empty()) {
      const auto at = params.find(key);
      ASSERT_EQ(at != params.end(), expected.count(key) == 1) << key;
      if (at != params.end()) params.erase(at);
      expected.erase(key);
    } else {
      Slot(params, key) = std::to_string(i);
      expected[key] = std::to_string(i);
    }
    ASSERT_TRUE(
        std::equal(params.begin(), params.end(), expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
        << "after step " << i;
  }
  ParamMap copy = params;
  EXPECT_EQ(copy, params);
  ParamMap assigned{{"zz", "old"}, {"a", "old"}};
  assigned = params;
  EXPECT_EQ(assigned, params);
  Recycle(params);
  EXPECT_TRUE(params.empty());
}

}  // namespace
}  // namespace compose
