// Crossing between BSTRs and the module's strings. A null BSTR is an absent
// string; everything else keeps every code unit, embedded NULs included.
#ifndef TALLYHAWK_PLATFORM_BSTR_H
#define TALLYHAWK_PLATFORM_BSTR_H

#include <optional>
#include <string>
#include <string_view>

#include "tallyhawk/com.h"

namespace platform {

// OLECHAR is char16_t on POSIX and the system's wchar_t on Windows: both are
// 16-bit UTF-16 code units, so a BSTR's units and the module's char16_t text
// are the same storage seen through two types. These two views are the one
// place where the module crosses between them.
static_assert(sizeof(OLECHAR) == sizeof(char16_t));

inline const char16_t* CodeUnits(const OLECHAR* text) {
  return reinterpret_cast<const char16_t*>(text);
}

inline const OLECHAR* OleChars(const char16_t* text) {
  return reinterpret_cast<const OLECHAR*>(text);
}

// Every code unit of a BSTR, embedded NULs included; empty for a null BSTR.
inline std::u16string_view BstrView(BSTR text) {
  return text ? std::u16string_view(CodeUnits(text), SysStringLen(text)) : std::u16string_view();
}

std::optional<std::u16string> FromBstr(BSTR text);
// Empty for a null BSTR.
std::u16string FromBstrOrEmpty(BSTR text);
// A new BSTR owned by the caller; throws std::bad_alloc when it cannot be made.
BSTR ToBstr(std::u16string_view text);

// Owns one BSTR out-parameter and frees it on destruction.
class BstrHolder {
 public:
  BstrHolder() = default;
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  ~BstrHolder() { SysFreeString(value_); }
  BSTR* Out() { return &value_; }
  BSTR Get() const { return value_; }
  std::optional<std::u16string> Value() const { return FromBstr(value_); }
  std::u16string ValueOrEmpty() const { return FromBstrOrEmpty(value_); }

 private:
  BSTR value_ = nullptr;
};

}  // namespace platform

#endif
