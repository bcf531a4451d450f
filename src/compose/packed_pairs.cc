// Packing host pairs into one block, and reading them back.
#include "compose/packed_pairs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "compose/compact_json.h"
#include "platform/per_thread.h"

void PackedPairs::Builder::Grow(size_t needed) {
  if (needed > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const size_t capacity = std::max(needed, 2 * capacity_ + 256);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

void PackedPairs::Builder::Repair() {
  // Lengths under 128 are single ASCII bytes, which end any sequence: the
  // texts are then valid exactly when all the added bytes together are.
  // Longer lengths have bytes that could complete a sequence a text leaves
  // open, so each text is checked on its own.
  bool valid = longText_ || compose::IsValidUtf8(std::string_view(bytes_.get(), size_));
  for (size_t at = 0; longText_ && valid && at < size_;) {
    size_t length = 0;
    const char* text = ReadLength(bytes_.get() + at, length);
    valid = compose::IsValidUtf8(std::string_view(text, length));
    at = static_cast<size_t>(text - bytes_.get()) + length;
  }
  if (valid) return;
  std::string repaired;
  for (size_t at = 0; at < size_;) {
    size_t length = 0;
    const char* text = ReadLength(bytes_.get() + at, length);
    const std::string fixed = compose::ValidUtf8(std::string_view(text, length));
    char prefix[kMaxLengthBytes];
    repaired.append(prefix, WriteLength(prefix, fixed.size())).append(fixed);
    at = static_cast<size_t>(text - bytes_.get()) + length;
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
  longText_ = false;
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

// The key's first eight bytes as a big-endian number, zero-filled: orders
// like the keys' bytes as long as they differ in their first eight.
// `readable` bytes from `key` may be read (its value's length and its value
// follow it in the block).
uint64_t KeyPrefix(const char* key, size_t length, size_t readable) {
  uint64_t prefix = 0;
  if (readable >= 8) {
    std::memcpy(&prefix, key, 8);
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
    return length >= 8 ? prefix : prefix & ~(~uint64_t{0} >> (8 * length));
  }
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
  return prefix;
}

struct SortEntry {
  uint64_t prefix;
  uint32_t given;  // position among the pairs: ties keep the first given
};

// The pairs as given and their sort entries, reused by the thread's next
// sort; storage grown by a very large set is given back after it. Hosts
// report the same keys in the same order event after event, so the thread
// also keeps the last key layout (each key after its length, as in the
// block) and which given pairs it sorted to: a set with the same layout is
// put in order without comparing keys.
struct SortScratch {
  static constexpr size_t kMaxKept = 1024;
  std::vector<PackedPairs::Pair> given;
  std::vector<SortEntry> entries;
  std::string layout;
  std::vector<uint32_t> order;  // given positions of the sorted unique pairs of `layout`
  uint64_t layoutNumber = 0;    // names `layout` among all threads' layouts; 0 while empty

  // Assigning a fresh container, not "{}": that would assign an empty list
  // and keep the storage (and so release again at every later sort).
  void Release() {
    if (given.capacity() > kMaxKept) {
      given = decltype(given)();
      entries = decltype(entries)();
      layout = decltype(layout)();
      order = decltype(order)();
      layoutNumber = 0;
    }
  }
};

// Out of line, so that the thread's storage is looked up once per sort.
[[gnu::noinline]] SortScratch& ThreadSortScratch() {
  return platform::PerThread<SortScratch>();
}

// Sorts `given` into `order` (first of each key, byte-wise key order) and
// keeps the layout it belongs to.
void SortLayout(SortScratch& scratch, const char* end) {
  static std::atomic<uint64_t> lastNumber{0};
  scratch.layoutNumber = lastNumber.fetch_add(1, std::memory_order_relaxed) + 1;
  std::vector<PackedPairs::Pair>& given = scratch.given;
  std::vector<SortEntry>& entries = scratch.entries;
  entries.clear();
  scratch.layout.clear();
  for (uint32_t i = 0; i < given.size(); ++i) {
    const PackedPairs::Pair& pair = given[i];
    entries.push_back(SortEntry{KeyPrefix(pair.key.data(), pair.key.size(),
                                          static_cast<size_t>(end - pair.key.data())),
                                i});
  }
  std::sort(entries.begin(), entries.end(), [&given](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = given[a.given].key.compare(given[b.given].key);
    return order != 0 ? order < 0 : a.given < b.given;
  });
  scratch.order.clear();
  // Keys with different prefixes differ; only equal prefixes are compared.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].prefix != entries[i - 1].prefix ||
        given[scratch.order.back()].key != given[entries[i].given].key)
      scratch.order.push_back(entries[i].given);
  }
}

// Whether n bytes at a and b are equal; keys of 3 to 15 bytes after their
// length byte are compared in two overlapping loads each, reading only
// those bytes.
bool SameBytes(const char* a, const char* b, size_t n) {
  const auto same = [a, b](size_t at, auto word) {
    decltype(word) x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
  };
  if (n >= 8 && n <= 16) return same(0, uint64_t{}) && same(n - 8, uint64_t{});
  if (n >= 4 && n < 8) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  return std::memcmp(a, b, n) == 0;
}

}  // namespace

std::vector<PackedPairs::Pair> PackedPairs::Sorted() const {
  std::vector<Pair> sorted;
  Sorted(sorted);
  return sorted;
}

uint64_t PackedPairs::Sorted(std::vector<Pair>& sorted) const {
  SortScratch& scratch = ThreadSortScratch();
  std::vector<Pair>& given = scratch.given;
  given.resize(size());
  Pair* next = given.data();
  const char* at = Text();
  const char* const end = at + (block_ ? block_->bytes : 0);
  // Reads the pairs and compares each key, with its length, with the kept
  // layout's bytes at the same place.
  const std::string& layout = scratch.layout;
  size_t matched = 0;
  bool same = true;
  while (at < end) {
    size_t keyLength = 0;
    const char* key = ReadLength(at, keyLength);
    const auto span = static_cast<size_t>(key + keyLength - at);
    same = same && layout.size() - matched >= span && SameBytes(layout.data() + matched, at, span);
    matched += span;
    size_t valueLength = 0;
    const char* value = ReadLength(key + keyLength, valueLength);
    *next++ = Pair{std::string_view(key, keyLength), std::string_view(value, valueLength)};
    at = value + valueLength;
  }
  if (!same || matched != layout.size()) {
    SortLayout(scratch, end);
    for (const Pair& pair : given) {
      char prefix[kMaxLengthBytes];
      scratch.layout.append(prefix, WriteLength(prefix, pair.key.size())).append(pair.key);
    }
  }
  sorted.resize(scratch.order.size());
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = given[scratch.order[i]];
  const uint64_t number = sorted.empty() ? 0 : scratch.layoutNumber;
  scratch.Release();
  return number;
}

bool PackedPairs::operator==(const PackedPairs& other) const {
  if (block_ == other.block_) return true;
  if (!block_ || !other.block_ || block_->bytes != other.block_->bytes) return false;
  return std::memcmp(Text(), other.Text(), block_->bytes) == 0;
}
