// A stable radix sort, least significant digit first, over the bits in which
// the identities differ: addresses of one host share their high bits and
// their alignment's low ones, so a set of thousands takes two or three
// linear passes of 11-bit digits instead of a comparison sort. Stability
// keeps equal identities in position order.
#include "tracking/walk_order.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace {

constexpr unsigned kDigitBits = 11;
constexpr uintptr_t kDigitMask = (uintptr_t{1} << kDigitBits) - 1;

}  // namespace

void SortWalkOrder(const std::vector<uintptr_t>& identities, std::vector<uint32_t>& order,
                   std::vector<uint32_t>& spare) {
  const size_t count = identities.size();
  order.resize(count);
  for (size_t at = 0; at < count; ++at) order[at] = static_cast<uint32_t>(at);
  if (count < 2) return;
  uintptr_t differing = 0;
  for (const uintptr_t identity : identities) differing |= identity ^ identities[0];
  if (differing == 0) return;
  spare.resize(count);
  const auto highest = static_cast<unsigned>(std::bit_width(differing));
  for (auto shift = static_cast<unsigned>(std::countr_zero(differing)); shift < highest;
       shift += kDigitBits) {
    if (((differing >> shift) & kDigitMask) == 0) continue;
    std::array<uint32_t, kDigitMask + 1> starts{};
    for (const uintptr_t identity : identities) ++starts[(identity >> shift) & kDigitMask];
    uint32_t next = 0;
    for (uint32_t& start : starts) next += std::exchange(start, next);
    for (const uint32_t at : order) spare[starts[(identities[at] >> shift) & kDigitMask]++] = at;
    order.swap(spare);
  }
}
