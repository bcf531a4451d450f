// A flat hash table from host object identity to a count, kept from scan to
// scan: clearing is one step and reuses the slots, so a steady scan adds
// and removes identities without allocating. UI thread only.
#ifndef TALLYHAWK_TRACKING_IDENTITY_COUNTS_H
#define TALLYHAWK_TRACKING_IDENTITY_COUNTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

class IdentityCounts {
 public:
  // Forgets every identity; the slots stay allocated.
  void Clear();
  // Adds one to the identity's count; returns the count before.
  uint32_t Add(uintptr_t identity);
  // Takes one from the identity's count (never below zero); at zero the
  // identity leaves the table.
  void Remove(uintptr_t identity);
  uint32_t Count(uintptr_t identity) const;

 private:
  struct Slot {
    uintptr_t identity = 0;
    uint32_t generation = 0;  // the slot is empty unless this is generation_
    uint32_t count = 0;
  };

  size_t Probe(uintptr_t identity) const;
  void Grow();

  std::vector<Slot> slots_;
  uint32_t generation_ = 1;
  size_t used_ = 0;  // slots of this generation
};

#endif
