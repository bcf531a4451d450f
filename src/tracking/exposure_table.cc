/*
 * Finds or enters exposures by hashing the key pair to 32 bits, probing the slots linearly and
 * following a matching slot to its entry. Entries are only appended, so the index in a slot stays
 * right and growth moves slots without touching keys. Probing stops only at a match or a free
 * slot, which is why FindOrAdd and Reserve keep the table at most half full.
 */
#include "tracking/exposure_table.h"

#include <algorithm>
#include <cstdint>

#include "tracking/text_hash.h"

namespace {

constexpr size_t kFirstSlots = 64;

uint32_t HashOf(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
// The lower half holds index + 1, so entry 0 with hash 0 is stored as 1 and not mistaken for a
// free slot.
size_t IndexOf(uint64_t slot) { return static_cast<size_t>(slot & 0xffffffffu) - 1; }

}  // namespace

uint32_t ExposureTable::Hash(uintptr_t identity, std::u16string_view uniqueId) {
  uint64_t hash = UnitsHash()(uniqueId) ^ (static_cast<uint64_t>(identity) * 0x9e3779b97f4a7c15ull);
  hash ^= hash >> 32;
  return static_cast<uint32_t>((hash * 0xbf58476d1ce4e5b9ull) >> 32);
}

uint64_t& ExposureTable::Probe(uintptr_t identity, std::u16string_view uniqueId, uint32_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    uint64_t& slot = slots_[at];
    if (slot == 0) return slot;
    if (HashOf(slot) != hash) continue;
    const Entry& entry = entries_[IndexOf(slot)];
    if (entry.identity == identity && std::u16string_view(entry.uniqueId, entry.size) == uniqueId)
      return slot;
  }
}

ExposureTable::Exposure* ExposureTable::Find(uintptr_t identity, std::u16string_view uniqueId) {
  // Before the first entry there may be no slots at all, and Probe would index an empty vector.
  if (entries_.empty()) return nullptr;
  const uint64_t slot = Probe(identity, uniqueId, Hash(identity, uniqueId));
  return slot != 0 ? &entries_[IndexOf(slot)].exposure : nullptr;
}

ExposureTable::Exposure& ExposureTable::FindOrAdd(uintptr_t identity, std::u16string_view uniqueId,
                                                  bool& added) {
  // Growth must precede Probe, whose returned reference a rehash would leave dangling. With 32
  // entries in 64 slots, the next needs 66 and doubles the table to 128.
  if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(std::max(kFirstSlots, slots_.size() * 2));
  const uint32_t hash = Hash(identity, uniqueId);
  uint64_t& slot = Probe(identity, uniqueId, hash);
  added = slot == 0;
  if (added) {
    const SnapshotSpan kept = uniqueIds_.Store(uniqueId);
    entries_.push_back(Entry{identity, kept.data, kept.size, Exposure()});
    // After the push the size is the new entry's index + 1.
    slot = (static_cast<uint64_t>(hash) << 32) | entries_.size();
  }
  return entries_[IndexOf(slot)].exposure;
}

void ExposureTable::Reserve(size_t more) {
  // Beyond any table that fits in memory: left to grow as entries come.
  if (more > SIZE_MAX / 8 - entries_.size()) return;
  size_t slots = std::max(kFirstSlots, slots_.size());
  while ((entries_.size() + more) * 2 > slots) slots *= 2;
  entries_.reserve(entries_.size() + more);
  if (slots != slots_.size()) Rehash(slots);
}

void ExposureTable::Rehash(size_t slots) {
  std::vector<uint64_t> old(slots);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const uint64_t slot : old) {
    if (slot == 0) continue;
    // The stored hash is enough to place a slot again; keys are already distinct, so no entry is
    // compared.
    size_t at = HashOf(slot) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}
