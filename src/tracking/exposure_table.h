// Every exposure key a reporter has posted, with the time of its last
// "zr_imp" while that exposure has not ended. A key is the object's identity
// and its unique id ("%d_%s" names the same pair: the decimal identity holds
// no "_"), so it is looked up as the pair, with no text made. An
// open-addressing table of small slots over a dense list of entries: a
// scan that starts thousands of exposures makes room for them once and
// looks each up once.
// Unique ids are copied into chunks that live as long as the table. Looked
// up by key only, never walked, so its order cannot reach an event. UI
// thread only.
#ifndef TALLYHAWK_TRACKING_EXPOSURE_TABLE_H
#define TALLYHAWK_TRACKING_EXPOSURE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tracking/text_store.h"

class ExposureTable {
 public:
  struct Exposure {
    bool started = false;
    int64_t startMs = 0;
  };

  // The entry of the object `identity` with `uniqueId`, or null.
  Exposure* Find(uintptr_t identity, std::u16string_view uniqueId);
  // The same entry; when there was none, one is entered (the unique id
  // copied) and `added` is set. Valid until the next entry is added.
  Exposure& FindOrAdd(uintptr_t identity, std::u16string_view uniqueId, bool& added);
  // Makes room for `more` entries beyond those held, so that adding them
  // moves the entries at most once, here.
  void Reserve(size_t more);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uintptr_t identity = 0;
    const char16_t* uniqueId = nullptr;
    uint32_t size = 0;
    Exposure exposure;
  };

  static uint32_t Hash(uintptr_t identity, std::u16string_view uniqueId);
  // The slot holding the key's entry, or the free slot where it would go.
  uint64_t& Probe(uintptr_t identity, std::u16string_view uniqueId, uint32_t hash);
  // Places every entry again among `slots` slots (a power of two).
  void Rehash(size_t slots);

  // A slot is 0 when free, else the entry's hash in its upper half and its
  // index + 1 in its lower: the slots stay small, so the table is cheap to
  // keep at most half full, and a probe reads an entry only when the
  // hashes agree.
  std::vector<uint64_t> slots_;
  std::vector<Entry> entries_;
  TextStore uniqueIds_;  // never cleared: the keys live as long as the table
};

#endif
