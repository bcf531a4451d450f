// A stable radix sort, least significant byte first, over the bytes in which
// the identities differ: addresses of one host share most of their high
// bytes, so a set of thousands takes a few linear passes instead of a
// comparison sort. Stability keeps equal identities in position order.
#include "tracking/walk_order.h"

#include <array>
#include <cstddef>
#include <utility>

void SortWalkOrder(const std::vector<uintptr_t>& identities, std::vector<uint32_t>& order,
                   std::vector<uint32_t>& spare) {
  const size_t count = identities.size();
  order.resize(count);
  for (size_t at = 0; at < count; ++at) order[at] = static_cast<uint32_t>(at);
  if (count < 2) return;
  uintptr_t differing = 0;
  for (const uintptr_t identity : identities) differing |= identity ^ identities[0];
  spare.resize(count);
  for (unsigned shift = 0; shift < sizeof(uintptr_t) * 8; shift += 8) {
    if (((differing >> shift) & 0xFF) == 0) continue;
    std::array<uint32_t, 256> starts{};
    for (const uintptr_t identity : identities) ++starts[(identity >> shift) & 0xFF];
    uint32_t next = 0;
    for (uint32_t& start : starts) next += std::exchange(start, next);
    for (const uint32_t at : order) spare[starts[(identities[at] >> shift) & 0xFF]++] = at;
    order.swap(spare);
  }
}
