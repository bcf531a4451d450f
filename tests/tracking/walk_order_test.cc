// The set's order: ascending identity, equal identities in walk order,
// whichever bytes the identities differ in.
#include "tracking/walk_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace trackingtest {
namespace {

std::vector<uint32_t> Reference(const std::vector<uintptr_t>& identities) {
  std::vector<uint32_t> order(identities.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return identities[a] < identities[b]; });
  return order;
}

TEST(WalkOrderTest, AgreesWithAStableSortOverEveryShapeOfIdentity) {
  std::mt19937_64 random(7);
  const uintptr_t base = uintptr_t{0x7f3a} << 32;
  const uintptr_t top = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1);
  std::vector<std::vector<uintptr_t>> lists = {
      {}, {base}, {base, base}, {3, 1, 2}, {base + 16, base, base + 16, base + 8, base},
      // Differing only in the top bit, and in bits on both sides of a digit.
      {base | top, base, base | top},
      {base + (uintptr_t{1} << 14) + 16, base + (uintptr_t{1} << 14), base + 16, base}};
  for (const uintptr_t spread : {uintptr_t{0xFF}, uintptr_t{0xFFFFF}, ~uintptr_t{0}}) {
    std::vector<uintptr_t> identities;
    for (int n = 0; n < 3000; ++n) identities.push_back(base ^ (random() & spread & ~uintptr_t{7}));
    lists.push_back(identities);
  }
  std::vector<uint32_t> order{99, 98};
  std::vector<uint32_t> spare;
  for (const auto& identities : lists) {
    SortWalkOrder(identities, order, spare);
    EXPECT_EQ(order, Reference(identities)) << identities.size();
  }
}

}  // namespace
}  // namespace trackingtest
