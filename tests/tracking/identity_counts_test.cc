// The flat identity table against a plain map: adds, removals that move
// later keys back, growth and clearing, on keys that crowd one probe run.
#include "tracking/identity_counts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

TEST(IdentityCountsTest, AgreesWithAMapThroughAddsRemovesGrowthAndClears) {
  IdentityCounts table;
  std::map<uintptr_t, uint32_t> model;
  std::mt19937_64 random(12);
  // Few distinct keys, spread like addresses: long runs and many moves.
  auto key = [&random] { return uintptr_t{0x7f0000001000} + (random() % 300) * 64; };
  for (int step = 0; step < 200000; ++step) {
    const uintptr_t identity = key();
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {
        const uint32_t before = model[identity]++;
        ASSERT_EQ(table.Add(identity), before);
        break;
      }
      case 3:
      case 4:
      case 5:
        if (model[identity] > 0) --model[identity];
        table.Remove(identity);
        break;
      case 6:
        if (random() % 500 == 0) {
          model.clear();
          table.Clear();
        }
        break;
      default:
        break;
    }
    const uintptr_t probe = key();
    const auto found = model.find(probe);
    ASSERT_EQ(table.Count(probe), found == model.end() ? 0u : found->second) << step;
  }
}

TEST(IdentityCountsTest, AnEmptyTableCountsNothingAndIgnoresRemovals) {
  IdentityCounts table;
  EXPECT_EQ(table.Count(0), 0u);
  table.Remove(5);
  EXPECT_EQ(table.Add(0), 0u);
  EXPECT_EQ(table.Add(0), 1u);
  EXPECT_EQ(table.Count(0), 2u);
  table.Clear();
  EXPECT_EQ(table.Count(0), 0u);
}

}  // namespace
