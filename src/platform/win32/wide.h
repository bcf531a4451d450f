// The module's UTF-16 strings cross into the wide (*W) calls as they are:
// char16_t and wchar_t are both 16-bit UTF-16 code units on Windows.
#ifndef TALLYHAWK_PLATFORM_WIN32_WIDE_H
#define TALLYHAWK_PLATFORM_WIN32_WIDE_H

#include <string>
#include <string_view>

namespace platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string FromWide(const wchar_t* text, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromWide(const wchar_t* text) {
  return text ? FromWide(text, std::char_traits<wchar_t>::length(text)) : std::u16string();
}

// A path handed to a *W call ends at its first NUL; one that holds a NUL
// (or is empty) names no file.
inline bool NamesAFile(std::u16string_view path) {
  return !path.empty() && path.find(u'\0') == std::u16string_view::npos;
}

}  // namespace platform::win32

#endif
