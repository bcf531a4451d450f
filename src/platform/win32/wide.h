// The module's UTF-16 strings cross into the wide (*W) calls as they are:
// the system's wide characters are its OLECHARs, so the crossing is the one
// of platform/bstr.h.
#ifndef TALLYHAWK_PLATFORM_WIN32_WIDE_H
#define TALLYHAWK_PLATFORM_WIN32_WIDE_H

#include <string>
#include <string_view>

#include "platform/bstr.h"

namespace platform::win32 {

inline const wchar_t* Wide(const std::u16string& text) { return OleChars(text.c_str()); }

inline std::u16string FromWide(const wchar_t* text, size_t length) {
  return std::u16string(CodeUnits(text), length);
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
