// The hash of the tracking code's UTF-16 keys (exposure keys, page ids):
// eight bytes at a time, each word mixed in by a multiply and a shift, and
// the length folded in, so a key of 30 units costs a few dozen
// instructions. The tables it serves are only ever looked up by key, never
// walked, so their order cannot reach an event.
#ifndef TALLYHAWK_TRACKING_TEXT_HASH_H
#define TALLYHAWK_TRACKING_TEXT_HASH_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct UnitsHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const {
    constexpr uint64_t kMix = 0xbf58476d1ce4e5b9ull;
    const char* bytes = reinterpret_cast<const char*>(text.data());
    size_t left = text.size() * sizeof(char16_t);
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ left;
    auto mix = [&hash](uint64_t word) {
      hash = (hash ^ word) * kMix;
      hash ^= hash >> 31;
    };
    for (; left >= sizeof(uint64_t); bytes += sizeof(uint64_t), left -= sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      mix(word);
    }
    if (left > 0) {
      uint64_t word = 0;
      std::memcpy(&word, bytes, left);
      mix(word);
    }
    hash ^= hash >> 29;
    hash *= 0x94d049bb133111ebull;
    hash ^= hash >> 32;
    return static_cast<size_t>(hash);
  }
};

#endif
