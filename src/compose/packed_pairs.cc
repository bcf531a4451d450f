// Packing host pairs into one block, and reading them back.
#include "compose/packed_pairs.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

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

void PackedPairs::Builder::Append(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (compose::IsValidUtf8(text)) {
    bytes_.append(text);
  } else {
    bytes_.append(compose::ValidUtf8(text));
  }
}

void PackedPairs::Builder::Add(std::string_view key, std::string_view value) {
  Entry entry{};
  entry.key = static_cast<uint32_t>(bytes_.size());
  Append(key);
  entry.keyLength = static_cast<uint32_t>(bytes_.size() - entry.key);
  bytes_.push_back('\0');
  const size_t valueStart = bytes_.size();
  Append(value);
  entry.valueLength = static_cast<uint32_t>(bytes_.size() - valueStart);
  bytes_.push_back('\0');
  if (bytes_.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  entries_.push_back(entry);
}

PackedPairs PackedPairs::Builder::Pack() {
  const std::string_view bytes = bytes_;
  auto key = [bytes](const Entry& e) { return bytes.substr(e.key, e.keyLength); };
  // Offsets grow with the order of adding, so they break ties: the first
  // pair with a key sorts first and is the one kept.
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    const int order = key(a).compare(key(b));
    return order != 0 ? order < 0 : a.key < b.key;
  });
  const auto last = std::unique(entries_.begin(), entries_.end(),
                                [&](const Entry& a, const Entry& b) { return key(a) == key(b); });
  entries_.erase(last, entries_.end());
  size_t total = 0;
  for (const Entry& e : entries_) total += e.keyLength + e.valueLength + 2;
  Block* block = nullptr;
  if (!entries_.empty()) {
    block = static_cast<Block*>(::operator new(sizeof(Block) + total));
    new (block) Block{{1}, static_cast<uint32_t>(entries_.size()), static_cast<uint32_t>(total)};
    char* out = reinterpret_cast<char*>(block + 1);
    for (const Entry& e : entries_) {
      const size_t length = e.keyLength + e.valueLength + 2;
      std::memcpy(out, bytes_.data() + e.key, length);
      out += length;
    }
  }
  Clear();
  return PackedPairs(block);
}

void PackedPairs::Builder::Clear() {
  bytes_.clear();
  entries_.clear();
}

PackedPairs::PackedPairs(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  Builder builder;
  for (const auto& [key, value] : pairs) builder.Add(key, value);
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
  for (const Pair pair : *this) {
    const int order = pair.key.compare(key);
    if (order == 0) return pair.value;
    if (order > 0) break;
  }
  return std::nullopt;
}

bool PackedPairs::operator==(const PackedPairs& other) const {
  if (block_ == other.block_) return true;
  if (!block_ || !other.block_ || block_->bytes != other.block_->bytes) return false;
  return std::memcmp(Text(), other.Text(), block_->bytes) == 0;
}
