// An independent UTF-8 / UTF-16 reference for the harnesses, written from
// the well-formed byte sequences of the Unicode standard (Table 3-7): a
// malformed sequence is replaced by one U+FFFD per maximal subpart, and a
// lone surrogate by one U+FFFD. Slow and plain on purpose.
#ifndef TALLYHAWK_FUZZ_UTF_REFERENCE_H
#define TALLYHAWK_FUZZ_UTF_REFERENCE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// Code points of a UTF-8 text.
inline std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    // These bounds hold for the second byte only. Leads E0 and F0 raise the lower one to shut out
    // overlong forms, ED lowers the upper one to shut out surrogates, and F4 lowers it to stay
    // within U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 < 0x80) length = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 == 0xE0) length = 3, low = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC) length = 3;
    else if (b0 == 0xED) length = 3, high = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF) length = 3;
    else if (b0 == 0xF0) length = 4, low = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
    else if (b0 == 0xF4) length = 4, high = 0x8F;
    // Bytes 80..C1 and F5..FF cannot start a sequence, so each one yields its own U+FFFD.
    if (length == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead's payload bits; each later byte appends six more. E2 82 AC goes 0x2, 0x82,
    // 0x20AC.
    char32_t code = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    size_t taken = 1;
    bool whole = true;
    for (; taken < length; ++taken) {
      if (i + taken >= text.size()) {
        whole = false;
        break;
      }
      const auto b = static_cast<unsigned char>(text[i + taken]);
      const unsigned char lo = taken == 1 ? low : 0x80;
      const unsigned char hi = taken == 1 ? high : 0xBF;
      // The offending byte is not counted in `taken`, so the outer loop reads it again as a
      // possible lead: E2 82 41 gives U+FFFD, then "A".
      if (b < lo || b > hi) {
        whole = false;
        break;
      }
      code = (code << 6) | (b & 0x3F);
    }
    out.push_back(whole ? code : 0xFFFD);
    // `taken` starts at 1, so the loop advances even when the second byte is already wrong.
    i += taken;
  }
  return out;
}

// Code points of a UTF-16 text.
inline std::vector<char32_t> DecodeUtf16(std::u16string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // A high surrogate without a low one after it consumes only itself; the next unit is judged on
    // its own turn.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(high || low ? 0xFFFD : unit);
    }
  }
  return out;
}

// Codes are not checked here: a surrogate would come out as three bytes that DecodeUtf8 rejects.
// IsUtf8 relies on U+FFFD being written as EF BF BD, which differs from the malformed bytes it
// replaced.
inline std::string EncodeUtf8(const std::vector<char32_t>& codes) {
  std::string out;
  for (const char32_t c : codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::u16string EncodeUtf16(const std::vector<char32_t>& codes) {
  std::u16string out;
  for (const char32_t c : codes) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // For U+1F600 the offset is 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
      // 0x200, give DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// True when the text is well-formed UTF-8.
inline bool IsUtf8(std::string_view text) { return EncodeUtf8(DecodeUtf8(text)) == text; }

}  // namespace reference

#endif
