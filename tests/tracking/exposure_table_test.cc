// The exposure keys' table against a plain map: entries added across many
// growths keep their values, keys that differ in one unit or in length stay
// apart, and a key longer than a chunk of kept keys is kept whole.
#include "tracking/exposure_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::u16string Key(int n) {
  std::u16string key = u"140737488355328_uid_";
  for (char c : std::to_string(n)) key += static_cast<char16_t>(c);
  return key;
}

TEST(ExposureTableTest, AgreesWithAMapThroughGrowth) {
  ExposureTable table;
  std::map<std::u16string, int64_t> model;
  for (int n = 0; n < 20000; ++n) {
    bool added = false;
    ExposureTable::Exposure& entry = table.FindOrAdd(Key(n), added);
    ASSERT_TRUE(added);
    entry = ExposureTable::Exposure{true, n};
    model[Key(n)] = n;
    if (n % 7 == 0) {
      table.FindOrAdd(Key(n / 2), added);
      ASSERT_FALSE(added);
    }
  }
  EXPECT_EQ(table.size(), model.size());
  for (const auto& [key, startMs] : model) {
    ExposureTable::Exposure* found = table.Find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->started);
    EXPECT_EQ(found->startMs, startMs);
  }
  EXPECT_EQ(table.Find(u"140737488355328_uid_"), nullptr);
  EXPECT_EQ(table.Find(u"140737488355328_uid_1x"), nullptr);
  EXPECT_EQ(table.Find(u""), nullptr);
}

TEST(ExposureTableTest, KeepsAKeyLongerThanAChunk) {
  ExposureTable table;
  EXPECT_EQ(table.Find(u"none"), nullptr);
  const std::u16string longKey(40000, u'k');
  bool added = false;
  table.FindOrAdd(longKey, added).startMs = 5;
  table.FindOrAdd(u"short", added).startMs = 6;
  ASSERT_NE(table.Find(longKey), nullptr);
  EXPECT_EQ(table.Find(longKey)->startMs, 5);
  EXPECT_EQ(table.Find(std::u16string(39999, u'k')), nullptr);
  EXPECT_EQ(table.Find(u"short")->startMs, 6);
}

}  // namespace
