// Writing object members in the writer's order with the writer's quoting.
#include "compose/object_text.h"

#include <json/writer.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compose {
namespace {

// The bytes JsonCpp copies unchanged between quotes: printable ASCII and
// DEL, except the quote and the backslash. Sixteen, eight and four bytes at
// a time where SSE2 is there: as signed bytes, every byte above 0x7F is
// below 0x20 too.
bool IsPlain(std::string_view text) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const auto escapeMask = [&](__m128i bytes) {
    return _mm_movemask_epi8(_mm_or_si128(
        _mm_cmplt_epi8(bytes, space),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash))));
  };
  for (; i + 16 <= text.size(); i += 16) {
    if (escapeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i))) != 0)
      return false;
  }
  // Names and short values: eight, then four bytes in the low lanes.
  if (i + 8 <= text.size()) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data() + i));
    if ((escapeMask(eight) & 0xFF) != 0) return false;
    i += 8;
  }
  if (i + 4 <= text.size()) {
    int four;
    std::memcpy(&four, text.data() + i, 4);
    if ((escapeMask(_mm_cvtsi32_si128(four)) & 0xF) != 0) return false;
    i += 4;
  }
#endif
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte > 0x7F || text[i] == '"' || text[i] == '\\') return false;
  }
  return true;
}

// valueToQuotedString takes a NUL-terminated text; between NULs the
// writer's escapes depend only on each character, so quoting the pieces
// and joining them with the NUL's escape gives the writer's text.
void AppendEscaped(std::string& out, std::string_view text) {
  size_t start = 0;
  while (true) {
    const size_t nul = text.find('\0', start);
    const std::string piece(text.substr(start, nul == std::string_view::npos ? nul : nul - start));
    const std::string quoted = Json::valueToQuotedString(piece.c_str());
    out.append(quoted, 1, quoted.size() - 2);
    if (nul == std::string_view::npos) return;
    out.append("\\u0000");
    start = nul + 1;
  }
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  if (IsPlain(text)) {
    out.append(text);
  } else {
    AppendEscaped(out, text);
  }
  out.push_back('"');
}

void ObjectText::Add(std::string_view name, std::string_view value, bool raw) {
  members_.push_back(Member{name, value, next_++, raw});
}

void ObjectText::Pairs(const PackedPairs& pairs) {
  pairs_ = pairs.Sorted();
  pairsOrder_ = next_++;
}

std::string_view ObjectText::Keep(std::string text) { return kept_.emplace_back(std::move(text)); }

std::string ObjectText::Text() {
  std::sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
    const int order = a.name.compare(b.name);
    return order != 0 ? order < 0 : a.order < b.order;
  });
  size_t size = 2;
  for (const Member& m : members_) size += m.name.size() + m.value.size() + 6;
  std::string out;
  for (const PackedPairs::Pair& p : pairs_) size += p.key.size() + p.value.size() + 6;
  out.reserve(size);
  out.push_back('{');
  auto write = [&out](std::string_view name, std::string_view value, bool raw) {
    if (out.size() > 1) out.push_back(',');
    AppendQuoted(out, name);
    out.push_back(':');
    if (raw) {
      out.append(value);
    } else {
      AppendQuoted(out, value);
    }
  };
  auto pair = pairs_.begin();
  const auto pairsEnd = pairs_.end();
  size_t i = 0;
  while (i < members_.size() || pair != pairsEnd) {
    // The last member of the next run of equal names.
    size_t last = i;
    while (last + 1 < members_.size() && members_[last + 1].name == members_[i].name) ++last;
    if (pair != pairsEnd) {
      const PackedPairs::Pair& p = *pair;
      const int order = i < members_.size() ? p.key.compare(members_[i].name) : -1;
      if (order < 0 || (order == 0 && members_[last].order < pairsOrder_)) {
        write(p.key, p.value, false);
        ++pair;
        if (order == 0) i = last + 1;
        continue;
      }
      if (order == 0) ++pair;
    }
    write(members_[last].name, members_[last].value, members_[last].raw);
    i = last + 1;
  }
  out.push_back('}');
  return out;
}

}  // namespace compose
