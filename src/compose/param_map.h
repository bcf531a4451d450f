// The key/value set of one event: UTF-8 keys in byte-wise order, unique,
// and writing a present key replaces its value. Stored flat: the pairs in
// the order they were first written, and beside them the pairs' positions
// in key order, each with its key's first eight bytes as a number, so an
// insert moves a few small numbers, never strings, and a search compares
// numbers until two keys share their first eight bytes.
// Pairs past the live ones are spare storage for later writes.
#ifndef TALLYHAWK_COMPOSE_PARAM_MAP_H
#define TALLYHAWK_COMPOSE_PARAM_MAP_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ParamMap {
  // A live pair: its key's first eight bytes, big-endian and zero-filled
  // (ordered as the keys are wherever they differ there), and its place in
  // pairs_.
  struct Entry {
    uint64_t prefix;
    uint32_t at;
  };

 public:
  // std::string compares its bytes as unsigned char, which is the byte-wise
  // order the host sees.
  using value_type = std::pair<std::string, std::string>;
  using size_type = size_t;

  // Walks the pairs in key order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ParamMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const { return pairs_[at_->at]; }
    pointer operator->() const { return &pairs_[at_->at]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class ParamMap;
    const_iterator(const value_type* pairs, const Entry* at) : pairs_(pairs), at_(at) {}
    const value_type* pairs_ = nullptr;
    const Entry* at_ = nullptr;
  };
  using iterator = const_iterator;

  ParamMap() = default;
  // As inserting the pairs in order: the first of a repeated key counts.
  ParamMap(std::initializer_list<value_type> pairs) {
    for (const value_type& pair : pairs) emplace(pair.first, pair.second);
  }
  ParamMap(const ParamMap& other) { *this = other; }
  ParamMap(ParamMap&& other) noexcept : pairs_(std::move(other.pairs_)), order_(std::move(other.order_)) {
    other.order_.clear();
  }
  // Copies the pairs in key order, reusing this set's strings.
  ParamMap& operator=(const ParamMap& other) {
    if (this == &other) return *this;
    const size_t count = other.size();
    if (pairs_.size() < count) pairs_.resize(count);
    order_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      pairs_[i] = other.pairs_[other.order_[i].at];
      order_[i] = Entry{other.order_[i].prefix, static_cast<uint32_t>(i)};
    }
    return *this;
  }
  ParamMap& operator=(ParamMap&& other) noexcept {
    pairs_ = std::move(other.pairs_);
    order_ = std::move(other.order_);
    other.order_.clear();
    return *this;
  }

  const_iterator begin() const { return const_iterator(pairs_.data(), order_.data()); }
  const_iterator end() const { return const_iterator(pairs_.data(), order_.data() + order_.size()); }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }

  const_iterator lower_bound(std::string_view key) const {
    return const_iterator(pairs_.data(), order_.data() + Position(key));
  }
  const_iterator find(std::string_view key) const {
    const size_t at = Position(key);
    return at < order_.size() && pairs_[order_[at].at].first == key
               ? const_iterator(pairs_.data(), order_.data() + at)
               : end();
  }
  bool contains(std::string_view key) const { return find(key) != end(); }
  size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

  // The value of `key`, inserted empty when absent.
  std::string& operator[](std::string_view key) {
    const uint64_t prefix = Prefix(key);
    const size_t at = Position(prefix, key);
    if (at < order_.size() && pairs_[order_[at].at].first == key) return pairs_[order_[at].at].second;
    return InsertAt(at, prefix, key);
  }
  template <typename Value>
  void insert_or_assign(std::string_view key, Value&& value) {
    (*this)[key] = std::forward<Value>(value);
  }
  // Inserts when `key` is absent; a present key keeps its value.
  std::pair<const_iterator, bool> emplace(std::string_view key, std::string_view value) {
    const uint64_t prefix = Prefix(key);
    const size_t at = Position(prefix, key);
    const bool absent = at == order_.size() || pairs_[order_[at].at].first != key;
    if (absent) InsertAt(at, prefix, key).assign(value);
    return {const_iterator(pairs_.data(), order_.data() + at), absent};
  }

  // Removes the pair at `position`; its strings stay as spare storage.
  const_iterator erase(const_iterator position) {
    const auto at = position.at_ - order_.data();
    const uint32_t slot = order_[static_cast<size_t>(at)].at;
    const auto last = static_cast<uint32_t>(order_.size() - 1);
    order_.erase(order_.begin() + at);
    // The live pairs stay the first size(): the last one takes the slot.
    if (slot != last) {
      std::swap(pairs_[slot], pairs_[last]);
      std::find_if(order_.begin(), order_.end(), [last](const Entry& entry) {
        return entry.at == last;
      })->at = slot;
    }
    return const_iterator(pairs_.data(), order_.data() + at);
  }

  // Empties the set; its strings stay as spare storage.
  void clear() { order_.clear(); }

  // Pairs held, live and spare.
  size_t capacity() const { return pairs_.size(); }
  // Empties the set and keeps at most `maxPairs` spare pairs, none of whose
  // strings holds more than `maxBytes` of storage.
  void ClearKeeping(size_t maxPairs, size_t maxBytes) {
    order_.clear();
    if (pairs_.size() > maxPairs) pairs_.resize(maxPairs);
    for (value_type& pair : pairs_) {
      if (pair.first.capacity() > maxBytes) pair.first = std::string();
      if (pair.second.capacity() > maxBytes) pair.second = std::string();
    }
  }

  friend bool operator==(const ParamMap& a, const ParamMap& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // A key of eight bytes or more is one load; a shorter one is gathered
  // byte by byte rather than through a copy of variable length.
  static uint64_t Prefix(std::string_view key) {
    uint64_t prefix = 0;
    if (key.size() >= 8) {
      std::memcpy(&prefix, key.data(), 8);
      if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
      return prefix;
    }
    for (size_t i = 0; i < key.size(); ++i)
      prefix |= uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
    return prefix;
  }
  // Whether the pair of `entry` sorts before `key`, whose prefix is `prefix`.
  bool Before(const Entry& entry, uint64_t prefix, std::string_view key) const {
    if (entry.prefix != prefix) return entry.prefix < prefix;
    return pairs_[entry.at].first < key;
  }
  // Where `key` is or would go among the keys in order; a key after the
  // last is found without a search.
  size_t Position(std::string_view key) const { return Position(Prefix(key), key); }
  size_t Position(uint64_t prefix, std::string_view key) const {
    const size_t count = order_.size();
    if (count == 0 || Before(order_[count - 1], prefix, key)) return count;
    return static_cast<size_t>(std::lower_bound(order_.begin(), order_.end(), key,
                                                [this, prefix](const Entry& entry, std::string_view k) {
                                                  return Before(entry, prefix, k);
                                                }) -
                               order_.begin());
  }
  // A pair for `key`, whose prefix is `prefix`, at `at` in key order with
  // an empty value, from spare storage when there is some.
  std::string& InsertAt(size_t at, uint64_t prefix, std::string_view key) {
    const size_t used = order_.size();
    if (used == pairs_.size()) pairs_.emplace_back();
    value_type& pair = pairs_[used];
    pair.first.assign(key);
    pair.second.clear();
    const Entry entry{prefix, static_cast<uint32_t>(used)};
    if (at == used)
      order_.push_back(entry);  // the usual case: keys written in order
    else
      order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return pair.second;
  }

  std::vector<value_type> pairs_;  // the first size() are live, in order of first write
  std::vector<Entry> order_;       // the live pairs in key order
};

#endif
