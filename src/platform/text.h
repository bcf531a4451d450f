// The one UTF-16 <-> UTF-8 converter. Every invalid sequence (a lone
// surrogate, a bad UTF-8 byte, a truncated or overlong sequence) becomes
// U+FFFD; conversion never fails except for lack of memory.
#ifndef TALLYHAWK_PLATFORM_TEXT_H
#define TALLYHAWK_PLATFORM_TEXT_H

#include <cstring>
#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
// The same into `out`, replacing its contents and reusing its storage.
void Utf16ToUtf8(std::u16string_view text, std::string& out);
std::u16string Utf8ToUtf16(std::string_view text);
// The same into `out`, replacing its contents and reusing its storage.
void Utf8ToUtf16(std::string_view text, std::u16string& out);

// Whether two texts hold the same code units, compared as bytes: a char16_t
// text compares unit by unit in a loop.
inline bool SameUnits(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

}  // namespace platform

#endif
