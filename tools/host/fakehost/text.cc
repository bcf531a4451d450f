// A small UTF-8 <-> UTF-16 converter of the substitute host's own.
#include "fakehost/text.h"

#include <cstdint>

namespace fakehost {
namespace {

// Converts text between UTF-8 and UTF-16 one code point at a time, and moves it in and out of
// BSTRs. ToUtf16 decodes with DecodeUtf8 and splits large code points into surrogate pairs; ToUtf8
// joins the pairs and encodes with AppendUtf8. Malformed input becomes this replacement character
// in either direction, so a round trip is exact only for well-formed text. The BSTR helpers keep
// absent and empty text apart, except where a plain view or string is returned.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and moves `i` past it.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // Consumes at least one byte whatever follows, so the loop in ToUtf16 always advances.
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed and gets decoded on its own next: C3 41 gives U+FFFD and
    // then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
  // below the two-byte minimum of 0x80, so it is replaced.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeUtf8(utf8, i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600; its top ten bits give D83D and its low ten bits DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A surrogate without its partner cannot be encoded in UTF-8.
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::optional<std::u16string> ToUtf16Opt(const std::optional<std::string>& utf8) {
  if (!utf8) return std::nullopt;
  return ToUtf16(std::string_view(*utf8));
}

std::optional<std::string> ToUtf8Opt(const std::optional<std::u16string>& utf16) {
  if (!utf16) return std::nullopt;
  return ToUtf8(std::u16string_view(*utf16));
}

BSTR NewBstr(const std::optional<std::u16string>& text) {
  if (!text) return nullptr;
  static_assert(sizeof(OLECHAR) == sizeof(char16_t));
  // Passing the length keeps embedded NULs.
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()),
                           static_cast<uint32_t>(text->size()));
}

std::u16string_view BstrUnits(BSTR text) {
  if (!text) return {};
  // The view borrows the BSTR's memory and must not be used after the string is freed.
  return std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

std::string BstrToUtf8(BSTR text) { return ToUtf8(BstrUnits(text)); }

std::optional<std::u16string> BstrText(BSTR text) {
  if (!text) return std::nullopt;
  return std::u16string(BstrUnits(text));
}

ScopedBstr::ScopedBstr(std::string_view utf8) : text_(NewBstr(ToUtf16(utf8))) {}

ScopedBstr::~ScopedBstr() { SysFreeString(text_); }

BSTR* ScopedBstr::Out() {
  // Without this, a callee writing to the slot would leak the old string. Freeing null does
  // nothing, so repeated calls are fine.
  SysFreeString(text_);
  text_ = nullptr;
  return &text_;
}

}  // namespace fakehost
