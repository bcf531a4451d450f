// How many C++ heap allocations (operator new) the process has made, so a
// benchmark can report what one operation allocates. BSTRs come from
// malloc and are not counted: they are the host's.
#ifndef TALLYHAWK_BENCH_ALLOC_COUNTER_H
#define TALLYHAWK_BENCH_ALLOC_COUNTER_H

#include <cstdint>

namespace bench {

uint64_t AllocationCount();

}  // namespace bench

#endif
