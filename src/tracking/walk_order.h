// The order in which a scan's collected objects enter its set: their walk
// positions sorted by identity. UI thread only.
#ifndef TALLYHAWK_TRACKING_WALK_ORDER_H
#define TALLYHAWK_TRACKING_WALK_ORDER_H

#include <cstdint>
#include <vector>

// Fills `order` with the positions of `identities` in ascending identity,
// equal identities in ascending position. `spare` is working storage; both
// keep their capacity for the next call.
void SortWalkOrder(const std::vector<uintptr_t>& identities, std::vector<uint32_t>& order,
                   std::vector<uint32_t>& spare);

#endif
