// An element's user-defined pairs as one immutable block of UTF-8 text:
// "key\0value\0" back to back in the order the host gave them, followed by
// every text's length, so that reading a pair measures nothing. Read from the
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
    const_iterator(const char* at, const uint32_t* lengths) : at_(at), lengths_(lengths) {}
    Pair operator*() const {
      return Pair{std::string_view(at_, lengths_[0]), std::string_view(at_ + lengths_[0] + 1, lengths_[1])};
    }
    const_iterator& operator++() {
      at_ += size_t{lengths_[0]} + lengths_[1] + 2;
      lengths_ += 2;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const char* at_;
    const uint32_t* lengths_;  // the key's and the value's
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
    // `text` and a NUL; the storage grows only when they do not fit.
    void Append(std::string_view text) {
      const size_t needed = size_ + text.size() + 1;
      if (needed > capacity_) Grow(needed);
      // An empty view may have no storage at all.
      if (!text.empty()) std::memcpy(bytes_.get() + size_, text.data(), text.size());
      bytes_[needed - 1] = '\0';
      size_ = needed;
      lengths_.push_back(static_cast<uint32_t>(text.size()));
    }
    void Grow(size_t needed);
    // Replaces the added texts by their repaired forms.
    void Repair();

    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;  // bytes added
    size_t capacity_ = 0;
    uint32_t count_ = 0;
    std::vector<uint32_t> lengths_;  // of every text added, in order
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
  const_iterator begin() const { return const_iterator(Text(), Lengths()); }
  const_iterator end() const {
    return block_ ? const_iterator(Text() + block_->bytes, Lengths() + 2 * block_->count)
                  : const_iterator(nullptr, nullptr);
  }
  // The value of the first pair with `key`.
  std::optional<std::string_view> Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key).has_value(); }
  // One pair per key, the first given, in byte-wise order of the keys.
  std::vector<Pair> Sorted() const;

  // The same pairs in the same order, whether or not they share a block.
  bool operator==(const PackedPairs& other) const;

 private:
  struct Block {
    std::atomic<uint32_t> refs;
    uint32_t count;
    uint32_t bytes;
  };
  explicit PackedPairs(Block* block) : block_(block) {}
  // The texts' bytes, then their lengths at the next multiple of four.
  static size_t LengthsOffset(size_t bytes) { return (bytes + 3) & ~size_t{3}; }
  const char* Text() const { return block_ ? reinterpret_cast<const char*>(block_ + 1) : nullptr; }
  const uint32_t* Lengths() const {
    return block_ ? reinterpret_cast<const uint32_t*>(Text() + LengthsOffset(block_->bytes)) : nullptr;
  }

  Block* block_ = nullptr;  // null: no pairs
};

#endif
