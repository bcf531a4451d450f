// The one UTF-16 <-> UTF-8 converter. Every invalid sequence (a lone
// surrogate, a bad UTF-8 byte, a truncated or overlong sequence) becomes
// U+FFFD; conversion never fails except for lack of memory.
#ifndef TALLYHAWK_PLATFORM_TEXT_H
#define TALLYHAWK_PLATFORM_TEXT_H

#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
// The same into `out`, replacing its contents and reusing its storage.
void Utf16ToUtf8(std::u16string_view text, std::string& out);
std::u16string Utf8ToUtf16(std::string_view text);
// The same into `out`, replacing its contents and reusing its storage.
void Utf8ToUtf16(std::string_view text, std::u16string& out);

}  // namespace platform

#endif
