// The exposure keys' table against a plain map: entries added across many
// growths and reservations (one of them beyond any memory) keep their values, keys that differ only in identity, in one
// unit or in length stay apart, and a unique id longer than a chunk of kept
// ids is kept whole.
#include "tracking/exposure_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace {

std::u16string Id(int n) {
  std::u16string id = u"uid_";
  for (char c : std::to_string(n)) id += static_cast<char16_t>(c);
  return id;
}

// Identities spread like addresses; every third key shares its unique id
// with another identity.
uintptr_t Identity(int n) { return uintptr_t{0x7f3a00001000} + static_cast<uintptr_t>(n) * 368; }

TEST(ExposureTableTest, AgreesWithAMapThroughGrowth) {
  ExposureTable table;
  std::map<std::pair<uintptr_t, std::u16string>, int64_t> model;
  for (int n = 0; n < 20000; ++n) {
    if (n % 4096 == 1) table.Reserve(n % 3 == 0 ? SIZE_MAX : static_cast<size_t>(n));
    const std::u16string id = Id(n % 3 == 0 ? n + 1 : n);
    bool added = false;
    ExposureTable::Exposure& entry = table.FindOrAdd(Identity(n), id, added);
    ASSERT_TRUE(added);
    entry = ExposureTable::Exposure{true, n};
    model[{Identity(n), id}] = n;
    if (n % 7 == 0) {
      table.FindOrAdd(Identity(n / 2), Id(n / 2 % 3 == 0 ? n / 2 + 1 : n / 2), added);
      ASSERT_FALSE(added);
    }
  }
  EXPECT_EQ(table.size(), model.size());
  for (const auto& [key, startMs] : model) {
    ExposureTable::Exposure* found = table.Find(key.first, key.second);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->started);
    EXPECT_EQ(found->startMs, startMs);
  }
  EXPECT_EQ(table.Find(Identity(1), u"uid_"), nullptr);
  EXPECT_EQ(table.Find(Identity(1), u"uid_1x"), nullptr);
  EXPECT_EQ(table.Find(Identity(1) + 1, Id(1)), nullptr);
  EXPECT_EQ(table.Find(Identity(1), u""), nullptr);
}

TEST(ExposureTableTest, KeepsLongAndEmptyUniqueIds) {
  ExposureTable table;
  EXPECT_EQ(table.Find(1, u"none"), nullptr);
  const std::u16string longId(40000, u'k');
  bool added = false;
  table.FindOrAdd(1, longId, added).startMs = 5;
  table.FindOrAdd(1, u"", added).startMs = 6;
  table.FindOrAdd(2, u"", added).startMs = 7;
  ASSERT_NE(table.Find(1, longId), nullptr);
  EXPECT_EQ(table.Find(1, longId)->startMs, 5);
  EXPECT_EQ(table.Find(1, std::u16string(39999, u'k')), nullptr);
  EXPECT_EQ(table.Find(1, u"")->startMs, 6);
  EXPECT_EQ(table.Find(2, u"")->startMs, 7);
  EXPECT_EQ(table.size(), 3u);
}

}  // namespace
