#include "tracking/exposure_table.h"

#include <algorithm>
#include <cstdint>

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
  if ((used_ + 1) * 2 > slots_.size()) Rehash(std::max(kFirstSlots, slots_.size() * 2));
  const uint64_t hash = Hash(identity, uniqueId);
  Slot& slot = Probe(identity, uniqueId, hash);
  added = !slot.used;
  if (added) {
    const SnapshotSpan kept = uniqueIds_.Store(uniqueId);
    slot = Slot{hash, identity, kept.data, Exposure(), kept.size, true};
    ++used_;
  }
  return slot.exposure;
}

void ExposureTable::Reserve(size_t more) {
  // Beyond any table that fits in memory: left to grow as entries come.
  if (more > SIZE_MAX / 8 - used_) return;
  size_t slots = std::max(kFirstSlots, slots_.size());
  while ((used_ + more) * 2 > slots) slots *= 2;
  if (slots != slots_.size()) Rehash(slots);
}

void ExposureTable::Rehash(size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    size_t at = (slot.hash >> 7) & mask;
    while (slots_[at].used) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}
