// Compact JSON text through a writer built once per thread, and the UTF-8
// repair that keeps host bytes from corrupting it.
#include "compose/compact_json.h"

#include <json/writer.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/per_thread.h"
#include "platform/text.h"

namespace compose {
namespace {

std::unique_ptr<Json::StreamWriter> NewCompactWriter() {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "None";
  builder["indentation"] = "";
  return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Length of the well-formed sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t SequenceLength(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  if (!InRange(static_cast<unsigned char>(text[i + 1]), low, high)) return 0;
  for (size_t k = 2; k < length; ++k)
    if (!InRange(static_cast<unsigned char>(text[i + k]), 0x80, 0xBF)) return 0;
  return length;
}

// The position of the first byte at or after `i` that is not ASCII, or the
// text's size: ASCII, the common case, sixteen bytes at a time where SSE2
// is there, then eight, also between the sequences of a mostly ASCII text.
size_t SkipAscii(std::string_view text, size_t i) {
  const size_t size = text.size();
#if defined(__SSE2__)
  for (; size - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (high != 0) return i + static_cast<size_t>(std::countr_zero(high));
  }
#endif
  for (; size - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t high = word & 0x8080808080808080ull;
    if (high == 0) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<size_t>(std::countr_zero(high)) / 8;
    break;
  }
  while (i < size && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while ((i = SkipAscii(text, i)) < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The three-byte sequences of most scripts, E1 to EC and EE to EF
    // followed by two continuation bytes, need none of the range checks.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && text.size() - i >= 3 &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ToCompactJson(const Json::Value& value) {
  struct Writer {
    const std::unique_ptr<Json::StreamWriter> writer = NewCompactWriter();
    std::ostringstream out;
  };
  Writer& w = platform::PerThread<Writer>();
  w.out.str(std::string());
  w.out.clear();
  w.writer->write(value, &w.out);
  return std::move(w.out).str();
}

std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

}  // namespace compose
