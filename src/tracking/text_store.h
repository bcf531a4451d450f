// Texts copied into chunks that are filled in order and refilled after
// Clear: a scan's snapshot texts, so that a steady scan allocates nothing,
// and the exposure table's unique ids, which are never cleared. A text
// longer than a chunk gets a chunk of its own size. UI thread only.
#ifndef TALLYHAWK_TRACKING_TEXT_STORE_H
#define TALLYHAWK_TRACKING_TEXT_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A text of a node's snapshot, stored in its tree (or, in a node built by
// hand, wherever the builder keeps it). Packed to 12 bytes so that a node
// holds its five texts in 60.
#pragma pack(push, 4)
struct SnapshotSpan {
  const char16_t* data = nullptr;
  uint32_t size = 0;
  std::u16string_view view() const { return {data, size}; }
  bool empty() const { return size == 0; }
};
#pragma pack(pop)

class TextStore {
 public:
  // A copy of `text`, valid until Clear. Inline while the current chunk has
  // room; only moving to another chunk is a call.
  SnapshotSpan Store(std::u16string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) return StoreInNextChunk(text);
    char16_t* at = next_;
    std::char_traits<char16_t>::copy(at, text.data(), text.size());
    next_ += text.size();
    room_ -= text.size();
    return SnapshotSpan{at, static_cast<uint32_t>(text.size())};
  }
  // Forgets every text; the chunks are kept.
  void Clear() {
    chunk_ = 0;
    next_ = nullptr;
    room_ = 0;
  }

 private:
  static constexpr size_t kChunkUnits = 32768;

  SnapshotSpan StoreInNextChunk(std::u16string_view text);

  struct Chunk {
    std::unique_ptr<char16_t[]> units;
    size_t capacity = 0;
  };
  std::vector<Chunk> chunks_;
  size_t chunk_ = 0;          // the chunk being filled
  char16_t* next_ = nullptr;  // its first free unit
  size_t room_ = 0;           // its free units
};

#endif
