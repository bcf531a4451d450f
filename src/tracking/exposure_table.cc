#include "tracking/exposure_table.h"

#include <algorithm>

#include "tracking/text_hash.h"

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

uint64_t ExposureTable::Hash(uintptr_t identity, std::u16string_view uniqueId) {
  uint64_t hash = UnitsHash()(uniqueId) ^ (static_cast<uint64_t>(identity) * 0x9e3779b97f4a7c15ull);
  hash ^= hash >> 32;
  return hash * 0xbf58476d1ce4e5b9ull;
}

ExposureTable::Slot& ExposureTable::Probe(uintptr_t identity, std::u16string_view uniqueId,
                                          uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = (hash >> 7) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.used) return slot;
    if (slot.hash == hash && slot.identity == identity &&
        std::u16string_view(slot.uniqueId, slot.size) == uniqueId)
      return slot;
  }
}

ExposureTable::Exposure* ExposureTable::Find(uintptr_t identity, std::u16string_view uniqueId) {
  if (used_ == 0) return nullptr;
  Slot& slot = Probe(identity, uniqueId, Hash(identity, uniqueId));
  return slot.used ? &slot.exposure : nullptr;
}

ExposureTable::Exposure& ExposureTable::FindOrAdd(uintptr_t identity, std::u16string_view uniqueId,
                                                  bool& added) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = Hash(identity, uniqueId);
  Slot& slot = Probe(identity, uniqueId, hash);
  added = !slot.used;
  if (added) {
    const SnapshotSpan kept = uniqueIds_.Store(uniqueId);
    slot = Slot{hash, identity, kept.data, kept.size, true, Exposure()};
    ++used_;
  }
  return slot.exposure;
}

// Doubles the slots and moves every entry to its place among them.
void ExposureTable::Grow() {
  std::vector<Slot> old(std::max(kFirstSlots, slots_.size() * 2));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    size_t at = (slot.hash >> 7) & mask;
    while (slots_[at].used) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}
