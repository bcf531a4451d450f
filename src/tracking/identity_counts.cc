// Open addressing with linear probing over a power-of-two table at most
// half full. A key whose count drops to zero leaves the table, and the keys
// after it in its run move back, so the table stays as small as what it
// holds (the ancestors of one node, the objects of one list).
#include "tracking/identity_counts.h"

#include <algorithm>

namespace {

constexpr size_t kInitialSlots = 64;

size_t Hash(uintptr_t identity) {
  // Addresses share their low bits; a multiplicative mix spreads them.
  const uint64_t mixed = static_cast<uint64_t>(identity) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed ^ (mixed >> 29));
}

}  // namespace

void IdentityCounts::Clear() {
  used_ = 0;
  if (++generation_ != 0) return;
  // After 2^32 clears the stamps would repeat: wipe them once.
  std::fill(slots_.begin(), slots_.end(), Slot());
  generation_ = 1;
}

size_t IdentityCounts::Probe(uintptr_t identity) const {
  const size_t mask = slots_.size() - 1;
  size_t at = Hash(identity) & mask;
  while (slots_[at].generation == generation_ && slots_[at].identity != identity)
    at = (at + 1) & mask;
  return at;
}

void IdentityCounts::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max(kInitialSlots, old.size() * 2), Slot());
  for (const Slot& slot : old) {
    if (slot.generation != generation_) continue;
    slots_[Probe(slot.identity)] = slot;
  }
}

uint32_t IdentityCounts::Add(uintptr_t identity) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  Slot& slot = slots_[Probe(identity)];
  if (slot.generation != generation_) {
    slot = Slot{identity, generation_, 0};
    ++used_;
  }
  return slot.count++;
}

void IdentityCounts::Remove(uintptr_t identity) {
  if (slots_.empty()) return;
  size_t hole = Probe(identity);
  Slot& slot = slots_[hole];
  if (slot.generation != generation_ || slot.count == 0) return;
  if (--slot.count > 0) return;
  slot.generation = 0;
  --used_;
  // Backward shift: a later key of the run moves into the hole unless its
  // home lies after the hole (cyclically), where lookups still reach it.
  const size_t mask = slots_.size() - 1;
  for (size_t next = (hole + 1) & mask; slots_[next].generation == generation_;
       next = (next + 1) & mask) {
    const size_t home = Hash(slots_[next].identity) & mask;
    const bool reachable = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (reachable) continue;
    slots_[hole] = slots_[next];
    slots_[next].generation = 0;
    hole = next;
  }
}

uint32_t IdentityCounts::Count(uintptr_t identity) const {
  if (slots_.empty()) return 0;
  const Slot& slot = slots_[Probe(identity)];
  return slot.generation == generation_ ? slot.count : 0;
}
