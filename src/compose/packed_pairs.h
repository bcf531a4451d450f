// An element's user-defined pairs as one immutable block of UTF-8 text: key
// and value back to back in the order the host gave them, each after its
// length (seven bits a byte, low first, so a text under 128 bytes costs the
// one byte a terminator would), so that reading a pair measures nothing. Read from the
// host once, then shared by every record and task that carries them, so a
// queued event holds its pairs once and compactly. The first pair with a
// key is the one that counts; the worker sorts them when it composes.
// Copies share the block; any thread may read it.
#ifndef TALLYHAWK_COMPOSE_PACKED_PAIRS_H
#define TALLYHAWK_COMPOSE_PACKED_PAIRS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PackedPairs {
 public:
  struct Pair {
    std::string_view key;
    std::string_view value;
  };

  class const_iterator {
   public:
    explicit const_iterator(const char* at) : at_(at) {}
    Pair operator*() const {
      size_t keyLength = 0;
      const char* key = ReadLength(at_, keyLength);
      size_t valueLength = 0;
      const char* value = ReadLength(key + keyLength, valueLength);
      return Pair{std::string_view(key, keyLength), std::string_view(value, valueLength)};
    }
    const_iterator& operator++() {
      size_t length = 0;
      at_ = ReadLength(at_, length) + length;
      at_ = ReadLength(at_, length) + length;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const char* at_;
  };

  // Collects pairs and packs them. Keys and values must hold no NUL; they
  // are packed repaired to valid UTF-8 (each broken sequence becomes
  // U+FFFD). Texts are copied as given and checked once, all together, when
  // packed. Reusable after Pack, keeping its storage.
  class Builder {
   public:
    void Add(std::string_view key, std::string_view value) {
      AddKey(key);
      AddValue(value);
    }
    // Add in two steps, for a reader that must copy the key before it asks
    // for the value.
    void AddKey(std::string_view key) { Append(key); }
    void AddValue(std::string_view value) {
      Append(value);
      ++count_;
    }
    // The pairs added since the last Pack or Clear; empties the builder.
    PackedPairs Pack();
    // Drops what was added.
    void Clear();

   private:
    // `text` after its length; the storage grows only when they do not fit.
    void Append(std::string_view text) {
      const size_t needed = size_ + kMaxLengthBytes + text.size();
      if (needed > capacity_) Grow(needed);
      char* at = WriteLength(bytes_.get() + size_, text.size());
      CopyBytes(at, text.data(), text.size());
      size_ = static_cast<size_t>(at - bytes_.get()) + text.size();
      longText_ |= text.size() >= 0x80;
    }
    void Grow(size_t needed);
    // Replaces the added texts by their repaired forms.
    void Repair();

    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;  // bytes added
    size_t capacity_ = 0;
    uint32_t count_ = 0;
    bool longText_ = false;  // a text added since the last Pack has a length of two bytes or more
  };

  PackedPairs() = default;
  // For records built by hand: as a Builder given these pairs in order,
  // each text cut at its first NUL.
  PackedPairs(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
  PackedPairs(const PackedPairs& other) noexcept;
  PackedPairs(PackedPairs&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  PackedPairs& operator=(PackedPairs other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~PackedPairs();

  bool empty() const { return block_ == nullptr; }
  // Pairs as given, a repeated key included.
  size_t size() const { return block_ ? block_->count : 0; }
  const_iterator begin() const { return const_iterator(Text()); }
  const_iterator end() const { return const_iterator(Text() + (block_ ? block_->bytes : 0)); }
  // The value of the first pair with `key`.
  std::optional<std::string_view> Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key).has_value(); }
  // One pair per key, the first given, in byte-wise order of the keys.
  std::vector<Pair> Sorted() const;
  // The same into `out`, replacing what it held and keeping its storage.
  // Returns a number that names the keys given: two calls that return the
  // same number gave the same keys, byte for byte and in the same order
  // (0 for no keys).
  uint64_t Sorted(std::vector<Pair>& out) const;

  // Asks the processor to start loading the block's first kPrefetchBytes
  // (40 pairs of a host's usual sizes fit); a hint only, and it reads
  // nothing, so a block still being fetched costs no wait here.
  void Prefetch() const {
    const char* at = reinterpret_cast<const char*>(block_);
    if (at)
      for (size_t offset = 0; offset < kPrefetchBytes; offset += 64) __builtin_prefetch(at + offset);
  }

  // The same pairs in the same order, whether or not they share a block.
  bool operator==(const PackedPairs& other) const;

 private:
  struct Block {
    std::atomic<uint32_t> refs;
    uint32_t count;
    uint32_t bytes;
  };
  explicit PackedPairs(Block* block) : block_(block) {}
  const char* Text() const { return block_ ? reinterpret_cast<const char*>(block_ + 1) : nullptr; }

  // A text's length as written before it: its bytes past `at`, and where
  // the text starts.
  static constexpr size_t kPrefetchBytes = 768;
  static constexpr size_t kMaxLengthBytes = 5;  // a 32-bit length
  // Most host texts are a few bytes long: those are copied in place by
  // two overlapping moves, reading only the text's own bytes, where a call
  // to memcpy costs more than the copy. An empty text may have no storage.
  static void CopyBytes(char* to, const char* from, size_t size) {
    if (size >= 8 && size <= 16) {
      uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
      uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else if (size > 0 && size < 4) {
      const char first = from[0], middle = from[size / 2], last = from[size - 1];
      to[0] = first;
      to[size / 2] = middle;
      to[size - 1] = last;
    } else if (size > 16) {
      std::memcpy(to, from, size);
    }
  }
  static char* WriteLength(char* at, size_t length) {
    for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>((length & 0x7f) | 0x80);
    *at++ = static_cast<char>(length);
    return at;
  }
  static const char* ReadLength(const char* at, size_t& length) {
    unsigned byte = static_cast<unsigned char>(*at++);
    length = byte & 0x7f;
    for (unsigned shift = 7; byte & 0x80; shift += 7) {
      byte = static_cast<unsigned char>(*at++);
      length |= size_t{byte & 0x7f} << shift;
    }
    return at;
  }

  Block* block_ = nullptr;  // null: no pairs
};

#endif
