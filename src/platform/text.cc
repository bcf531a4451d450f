// UTF-16 <-> UTF-8 with U+FFFD for every invalid sequence.
#include "platform/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// Copies the leading run of ASCII units of `text` to `out` as bytes and
// returns its length; `out` has room for text.size() bytes. Sixteen, then
// four units at a time where SSE2 is there, one at a time for the rest.
size_t CopyAsciiPrefix(std::u16string_view text, char* out) {
  const char16_t* units = text.data();
  const size_t size = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    const __m128i flagged = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(flagged, zero)) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  for (; i + 4 <= size; i += 4) {
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(four, nonAscii), zero)) != 0xFFFF) break;
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(four, four));
    std::memcpy(out + i, &packed, 4);
  }
#endif
  for (; i < size && units[i] < 0x80; ++i) out[i] = static_cast<char>(units[i]);
  return i;
}

// Widens the leading run of ASCII bytes of `text` into `out` and returns
// its length; `out` has room for text.size() units. Sixteen bytes at a time
// where SSE2 is there, one at a time for the rest.
size_t WidenAsciiPrefix(std::string_view text, char16_t* out) {
  const char* bytes = text.data();
  const size_t size = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(sixteen) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(sixteen, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(sixteen, zero));
  }
#endif
  for (; i < size && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) out[i] = static_cast<char16_t>(bytes[i]);
  return i;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[i]; advances i past what it consumed.
// A bad sequence consumes its longest valid prefix (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int length;
  char32_t c;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < length; ++k) {
    if (i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i]))) return kReplacement;
    const char32_t next = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    // Reject overlong forms, surrogates and values above U+10FFFF as early
    // as the second byte shows them, so the offending byte is not consumed.
    if (k == 0) {
      const char32_t shifted = next << (6 * (length - 1));
      if (shifted < minimum || shifted > 0x10FFFF || (shifted >= 0xD800 && shifted <= 0xDFFF))
        return kReplacement;
    }
    c = next;
    ++i;
  }
  return c;
}

}  // namespace

void Utf16ToUtf8(std::u16string_view text, std::string& out) {
  // Most texts are ASCII: copy the ASCII prefix without the general
  // encoder, into a string sized for an all-ASCII text, then encode
  // whatever follows.
  out.resize(text.size());
  const size_t ascii = CopyAsciiPrefix(text, out.data());
  if (ascii == text.size()) return;
  out.resize(ascii);
  out.reserve(ascii + (text.size() - ascii) * 3);
  for (size_t i = ascii; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  Utf16ToUtf8(text, out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  Utf8ToUtf16(text, out);
  return out;
}

void Utf8ToUtf16(std::string_view text, std::u16string& out) {
  // As the other way: the ASCII prefix widened into a string sized for an
  // all-ASCII text, then the general decoder for whatever follows.
  out.resize(text.size());
  const size_t ascii = WidenAsciiPrefix(text, out.data());
  if (ascii == text.size()) return;
  out.resize(ascii);
  size_t i = ascii;
  while (i < text.size()) AppendUtf16(out, DecodeUtf8(text, i));
}

}  // namespace platform
