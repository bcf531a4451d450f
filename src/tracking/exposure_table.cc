#include "tracking/exposure_table.h"

#include <algorithm>
#include <string>

#include "tracking/text_hash.h"

namespace {

constexpr size_t kFirstSlots = 64;
constexpr size_t kKeyChunkUnits = 16384;

}  // namespace

ExposureTable::Slot& ExposureTable::Probe(std::u16string_view key, uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.key) return slot;
    if (slot.hash == hash && std::u16string_view(slot.key, slot.size) == key) return slot;
  }
}

ExposureTable::Exposure* ExposureTable::Find(std::u16string_view key) {
  if (used_ == 0) return nullptr;
  Slot& slot = Probe(key, UnitsHash()(key));
  return slot.key ? &slot.exposure : nullptr;
}

ExposureTable::Exposure& ExposureTable::FindOrAdd(std::u16string_view key, bool& added) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = UnitsHash()(key);
  Slot& slot = Probe(key, hash);
  added = !slot.key;
  if (added) {
    const std::u16string_view kept = KeepKey(key);
    slot = Slot{hash, kept.data(), kept.size(), Exposure()};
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
    if (!slot.key) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].key) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::u16string_view ExposureTable::KeepKey(std::u16string_view key) {
  if (key.size() > keyRoom_) {
    const size_t units = std::max(kKeyChunkUnits, key.size());
    keyChunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
    keyNext_ = keyChunks_.back().get();
    keyRoom_ = units;
  }
  char16_t* const kept = keyNext_;
  std::char_traits<char16_t>::copy(kept, key.data(), key.size());
  keyNext_ += key.size();
  keyRoom_ -= key.size();
  return {kept, key.size()};
}
