// Packing host pairs into one block, and reading them back.
#include "compose/packed_pairs.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "compose/compact_json.h"

PackedPairs::Pair PackedPairs::const_iterator::operator*() const {
  const size_t keyLength = std::strlen(at_);
  const char* value = at_ + keyLength + 1;
  return Pair{std::string_view(at_, keyLength), std::string_view(value)};
}

PackedPairs::const_iterator& PackedPairs::const_iterator::operator++() {
  at_ += std::strlen(at_) + 1;
  at_ += std::strlen(at_) + 1;
  return *this;
}

void PackedPairs::Builder::Grow(size_t needed) {
  if (needed > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const size_t capacity = std::max(needed, 2 * capacity_ + 256);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

void PackedPairs::Builder::Repair() {
  // NUL ends each text and is no part of any sequence, so the texts are
  // valid exactly when all the added bytes together are.
  const std::string_view added(bytes_.get(), size_);
  if (compose::IsValidUtf8(added)) return;
  std::string repaired;
  for (size_t at = 0; at < size_;) {
    const std::string_view text(bytes_.get() + at);
    repaired.append(compose::ValidUtf8(text)).push_back('\0');
    at += text.size() + 1;
  }
  size_ = 0;
  if (repaired.size() > capacity_) Grow(repaired.size());
  std::memcpy(bytes_.get(), repaired.data(), repaired.size());
  size_ = repaired.size();
}

PackedPairs PackedPairs::Builder::Pack() {
  Block* block = nullptr;
  if (count_ > 0) {
    Repair();
    block = static_cast<Block*>(::operator new(sizeof(Block) + size_));
    new (block) Block{{1}, count_, static_cast<uint32_t>(size_)};
    std::memcpy(reinterpret_cast<char*>(block + 1), bytes_.get(), size_);
  }
  Clear();
  return PackedPairs(block);
}

void PackedPairs::Builder::Clear() {
  size_ = 0;
  count_ = 0;
}

PackedPairs::PackedPairs(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  auto cut = [](std::string_view text) { return text.substr(0, text.find('\0')); };
  Builder builder;
  for (const auto& [key, value] : pairs) builder.Add(cut(key), cut(value));
  *this = builder.Pack();
}

PackedPairs::PackedPairs(const PackedPairs& other) noexcept : block_(other.block_) {
  if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

PackedPairs::~PackedPairs() {
  if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block_->~Block();
    ::operator delete(block_);
  }
}

std::optional<std::string_view> PackedPairs::Find(std::string_view key) const {
  for (const Pair pair : *this)
    if (pair.key == key) return pair.value;
  return std::nullopt;
}

namespace {

// Orders like the keys' bytes as long as they differ in their first eight.
uint64_t KeyPrefix(std::string_view key) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return prefix;
}

struct SortEntry {
  uint64_t prefix;
  uint32_t given;  // position among the pairs: ties keep the first given
  PackedPairs::Pair pair;
};

}  // namespace

std::vector<PackedPairs::Pair> PackedPairs::Sorted() const {
  std::vector<SortEntry> entries;
  entries.reserve(size());
  for (const Pair pair : *this)
    entries.push_back(SortEntry{KeyPrefix(pair.key), static_cast<uint32_t>(entries.size()), pair});
  std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = a.pair.key.compare(b.pair.key);
    return order != 0 ? order < 0 : a.given < b.given;
  });
  std::vector<Pair> sorted;
  sorted.reserve(entries.size());
  for (const SortEntry& entry : entries)
    if (sorted.empty() || sorted.back().key != entry.pair.key) sorted.push_back(entry.pair);
  return sorted;
}

bool PackedPairs::operator==(const PackedPairs& other) const {
  if (block_ == other.block_) return true;
  if (!block_ || !other.block_ || block_->bytes != other.block_->bytes) return false;
  return std::memcmp(Text(), other.Text(), block_->bytes) == 0;
}
