/*
 * Moves a text store on to a later chunk that can hold the text, allocating one when none can.
 */
#include "tracking/text_store.h"

#include <algorithm>

SnapshotSpan TextStore::StoreInNextChunk(std::u16string_view text) {
  // A null next_ means nothing is stored yet, so chunk 0 must not be passed over.
  if (next_) ++chunk_;
  while (chunk_ < chunks_.size() && text.size() > chunks_[chunk_].capacity) ++chunk_;
  if (chunk_ == chunks_.size()) {
    const size_t capacity = std::max(kChunkUnits, text.size());
    chunks_.push_back(Chunk{std::make_unique_for_overwrite<char16_t[]>(capacity), capacity});
  }
  next_ = chunks_[chunk_].units.get();
  room_ = chunks_[chunk_].capacity;
  return Store(text);
}
