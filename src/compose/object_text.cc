// Writing object members in the writer's order with the writer's quoting.
#include "compose/object_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/per_thread.h"

namespace compose {
namespace {

bool NeedsEscape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte > 0x7F || c == '"' || c == '\\';
}

// The length of the leading run of bytes JsonCpp copies unchanged between
// quotes (printable ASCII and DEL, except the quote and the backslash);
// with kCopy the run is copied to `out` as well, and so may be bytes after
// it up to the text's length, which the escapes then overwrite. Where SSE2
// is there, sixteen bytes at a time and the rest as one more block that
// ends with the text; a text of 4 to 15 bytes as two overlapping blocks of
// eight or four. Only the text's own bytes are read. As signed bytes,
// every byte above 0x7F is below 0x20 too.
template <bool kCopy>
size_t PlainRun(std::string_view text, [[maybe_unused]] char* out) {
  const size_t n = text.size();
  const char* const in = text.data();
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const auto escapeMask = [&](__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmplt_epi8(bytes, space),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)))));
  };
  // The run's length when the block at `at`, all bytes before it plain, has
  // the escape mask `mask` (not 0).
  const auto runTo = [](size_t at, unsigned mask) { return at + static_cast<size_t>(__builtin_ctz(mask)); };
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      if constexpr (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
      if (const unsigned mask = escapeMask(bytes)) return runTo(i, mask);
    }
    if (i == n) return n;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
    if constexpr (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), last);
    const unsigned mask = escapeMask(last);
    return mask ? runTo(n - 16, mask) : n;
  }
  if (n >= 8) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    if constexpr (kCopy) _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
    if (const unsigned mask = escapeMask(first) & 0xFF) return runTo(0, mask);
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + n - 8));
    if constexpr (kCopy) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 8), last);
    const unsigned mask = escapeMask(last) & 0xFF;
    return mask ? runTo(n - 8, mask) : n;
  }
  if (n >= 4) {
    int word;
    std::memcpy(&word, in, 4);
    if constexpr (kCopy) std::memcpy(out, &word, 4);
    if (const unsigned mask = escapeMask(_mm_cvtsi32_si128(word)) & 0xF) return runTo(0, mask);
    std::memcpy(&word, in + n - 4, 4);
    if constexpr (kCopy) std::memcpy(out + n - 4, &word, 4);
    const unsigned mask = escapeMask(_mm_cvtsi32_si128(word)) & 0xF;
    return mask ? runTo(n - 4, mask) : n;
  }
#endif
  size_t i = 0;
  for (; i < n && !NeedsEscape(in[i]); ++i) {
    if constexpr (kCopy) out[i] = in[i];
  }
  return i;
}

bool IsPlain(std::string_view text) { return PlainRun<false>(text, nullptr) == text.size(); }

char* WriteUnit(char* out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  *out++ = kHex[(unit >> 12) & 0xF];
  *out++ = kHex[(unit >> 8) & 0xF];
  *out++ = kHex[(unit >> 4) & 0xF];
  *out++ = kHex[unit & 0xF];
  return out;
}

// The writer's UTF-8 decoding, its replacement character for a short,
// overlong or surrogate sequence included; `at` is left on the last byte
// read.
unsigned DecodeAt(const char*& at, const char* end) {
  constexpr unsigned kReplacement = 0xFFFD;
  const auto byte = [&at](int i) { return static_cast<unsigned>(static_cast<unsigned char>(at[i])); };
  const unsigned first = byte(0);
  if (first < 0x80) return first;
  if (first < 0xE0) {
    if (end - at < 2) return kReplacement;
    const unsigned point = ((first & 0x1F) << 6) | (byte(1) & 0x3F);
    at += 1;
    return point < 0x80 ? kReplacement : point;
  }
  if (first < 0xF0) {
    if (end - at < 3) return kReplacement;
    const unsigned point = ((first & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    at += 2;
    if (point >= 0xD800 && point <= 0xDFFF) return kReplacement;
    return point < 0x800 ? kReplacement : point;
  }
  if (first < 0xF8) {
    if (end - at < 4) return kReplacement;
    const unsigned point = ((first & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                           ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    at += 3;
    return point < 0x10000 ? kReplacement : point;
  }
  return kReplacement;
}

// The most a text of `length` bytes takes quoted: one byte can become a
// six-character escape.
constexpr size_t QuotedBound(size_t length) { return 6 * length + 2; }

// The most one member takes with the comma before it.
size_t MemberBound(std::string_view name, std::string_view value, bool raw) {
  return 1 + QuotedBound(name.size()) + 1 + (raw ? value.size() : QuotedBound(value.size()));
}

char* WriteShort(char* out, char escaped) {
  *out++ = '\\';
  *out++ = escaped;
  return out;
}

// The writer's escapes: its short forms, \u escapes (lower-case, a pair of
// surrogates above the first plane) for controls and non-ASCII; runs of
// plain bytes copied at once. `out` has room for QuotedBound(text.size()).
[[gnu::noinline]] char* WriteEscaped(char* out, std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    // Copies may run past the plain bytes, within the room of the rest.
    // In non-Latin text escapes follow each other: no run is looked for.
    if (!NeedsEscape(*at)) {
      const size_t plain = PlainRun<true>(std::string_view(at, static_cast<size_t>(end - at)), out);
      at += plain;
      out += plain;
      if (at == end) return out;
    }
    switch (*at) {
      case '"': out = WriteShort(out, '"'); break;
      case '\\': out = WriteShort(out, '\\'); break;
      case '\b': out = WriteShort(out, 'b'); break;
      case '\f': out = WriteShort(out, 'f'); break;
      case '\n': out = WriteShort(out, 'n'); break;
      case '\r': out = WriteShort(out, 'r'); break;
      case '\t': out = WriteShort(out, 't'); break;
      default: {
        unsigned point = DecodeAt(at, end);
        if (point >= 0x20 && point <= 0x7F) {
          *out++ = static_cast<char>(point);
        } else if (point < 0x10000) {
          out = WriteUnit(out, point);
        } else {
          point -= 0x10000;
          out = WriteUnit(out, 0xD800 + ((point >> 10) & 0x3FF));
          out = WriteUnit(out, 0xDC00 + (point & 0x3FF));
        }
      }
    }
    ++at;
  }
  return out;
}

// `text` quoted at `out`, which has room for QuotedBound(text.size()).
// Inline where a member is written: most texts are plain, and for them the
// call cost as much as the copy.
[[gnu::always_inline]] inline char* WriteQuoted(char* out, std::string_view text) {
  *out++ = '"';
  const size_t plain = PlainRun<true>(text, out);
  out += plain;
  if (plain < text.size()) out = WriteEscaped(out, text.substr(plain));
  *out++ = '"';
  return out;
}

// Bytes written through a pointer, the room for each piece made before it
// is written; reused by the thread's next object unless it grew large.
class Scratch {
 public:
  static constexpr size_t kMaxKept = 64 * 1024;

  char* Room(char* at, size_t bytes) {
    const auto used = static_cast<size_t>(at - bytes_.get());
    if (capacity_ - used >= bytes) return at;
    const size_t capacity = std::max(2 * capacity_, used + bytes + 1024);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (used > 0) std::memcpy(grown.get(), bytes_.get(), used);
    bytes_ = std::move(grown);
    capacity_ = capacity;
    return bytes_.get() + used;
  }
  char* Begin() { return bytes_.get(); }
  // The text written up to `end`, into `out`; storage beyond kMaxKept is
  // given back.
  void Take(const char* end, std::string& out) {
    out.assign(bytes_.get(), static_cast<size_t>(end - bytes_.get()));
    if (capacity_ > kMaxKept) {
      bytes_.reset();
      capacity_ = 0;
    }
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t capacity_ = 0;
};

// Out of line, so that the thread's storage is looked up once per object
// rather than at every use.
[[gnu::noinline]] Scratch& ThreadScratch() {
  return platform::PerThread<Scratch>();
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  if (IsPlain(text)) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  const size_t start = out.size();
  out.resize(start + QuotedBound(text.size()));
  const char* end = WriteQuoted(out.data() + start, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

void ObjectText::Add(std::string_view name, std::string_view value, bool raw) {
  members_.push_back(Member{name, value, next_++, raw});
}

void ObjectText::Pairs(const PackedPairs& pairs) {
  const uint64_t layout = pairs.Sorted(pairs_);
  pairsOrder_ = next_++;
  if (layout == keysLayout_ && layout != 0) return;
  keysLayout_ = 0;  // stays so if quoting runs out of memory
  quotedKeys_.clear();
  quotedKeyEnds_.clear();
  for (const PackedPairs::Pair& pair : pairs_) {
    AppendQuoted(quotedKeys_, pair.key);
    quotedKeys_.push_back(':');
    quotedKeyEnds_.push_back(quotedKeys_.size());
  }
  keysLayout_ = layout;
}

void ObjectText::Clear() {
  constexpr size_t kMaxKept = 1024;
  if (members_.capacity() > kMaxKept) members_ = decltype(members_)();
  if (pairs_.capacity() > kMaxKept) pairs_ = decltype(pairs_)();
  if (quotedKeys_.capacity() > Scratch::kMaxKept || quotedKeyEnds_.capacity() > kMaxKept) {
    quotedKeys_ = decltype(quotedKeys_)();
    quotedKeyEnds_ = decltype(quotedKeyEnds_)();
    keysLayout_ = 0;
  }
  members_.clear();
  pairs_.clear();
  pairsOrder_ = 0;
  next_ = 0;
  kept_.clear();
}

ObjectText& ObjectText::ForThread() {
  ObjectText& object = platform::PerThread<ObjectText>();
  object.Clear();
  return object;
}

std::string_view ObjectText::Keep(std::string text) { return kept_.emplace_back(std::move(text)); }

void ObjectText::Text(std::string& out) {
  std::sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
    const int order = a.name.compare(b.name);
    return order != 0 ? order < 0 : a.order < b.order;
  });
  Scratch* const scratch = &ThreadScratch();
  // Each member is written after a comma; the first comma becomes the "{".
  char* at = scratch->Begin();
  const auto write = [&at, scratch](std::string_view name, std::string_view value, bool raw) {
    at = scratch->Room(at, MemberBound(name, value, raw));
    *at++ = ',';
    at = WriteQuoted(at, name);
    *at++ = ':';
    if (raw) {
      if (!value.empty()) std::memcpy(at, value.data(), value.size());
      at += value.size();
    } else {
      at = WriteQuoted(at, value);
    }
  };
  const auto writePair = [&at, scratch, this](const PackedPairs::Pair& pair) {
    at = scratch->Room(at, MemberBound(pair.key, pair.value, false));
    *at++ = ',';
    const auto index = static_cast<size_t>(&pair - pairs_.data());
    const size_t keyStart = index == 0 ? 0 : quotedKeyEnds_[index - 1];
    const size_t keyLength = quotedKeyEnds_[index] - keyStart;
    std::memcpy(at, quotedKeys_.data() + keyStart, keyLength);
    at = WriteQuoted(at + keyLength, pair.value);
  };
  // The pairs are merged in by name: those before each run of equal member
  // names are found by one search, so the pairs between runs are written
  // without comparing their keys.
  const PackedPairs::Pair* pair = pairs_.data();
  const PackedPairs::Pair* const pairsEnd = pair + pairs_.size();
  size_t i = 0;
  while (i < members_.size()) {
    const std::string_view name = members_[i].name;
    size_t last = i;  // the last member of the run, which wins among them
    while (last + 1 < members_.size() && members_[last + 1].name == name) ++last;
    const PackedPairs::Pair* const split = std::lower_bound(
        pair, pairsEnd, name, [](const PackedPairs::Pair& p, std::string_view key) { return p.key < key; });
    for (; pair != split; ++pair) writePair(*pair);
    const Member& member = members_[last];
    if (pair != pairsEnd && pair->key == name) {
      // A pair and members of one name: the one set last wins.
      if (member.order < pairsOrder_)
        writePair(*pair);
      else
        write(member.name, member.value, member.raw);
      ++pair;
    } else {
      write(member.name, member.value, member.raw);
    }
    i = last + 1;
  }
  for (; pair != pairsEnd; ++pair) writePair(*pair);
  if (at == scratch->Begin()) at = scratch->Room(at, 2) + 1;
  at = scratch->Room(at, 1);
  *scratch->Begin() = '{';
  *at++ = '}';
  scratch->Take(at, out);
}

}  // namespace compose
