// Text helpers of the substitute host: UTF-8 <-> UTF-16 and owned BSTRs.
// Invalid sequences become U+FFFD; nothing here fails except for memory.
#ifndef TALLYHAWK_TOOLS_HOST_TEXT_H
#define TALLYHAWK_TOOLS_HOST_TEXT_H

#include <optional>
#include <string>
#include <string_view>

#include "tallyhawk/com.h"

namespace fakehost {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// Absent stays absent.
std::optional<std::u16string> ToUtf16Opt(const std::optional<std::string>& utf8);
std::optional<std::string> ToUtf8Opt(const std::optional<std::u16string>& utf16);

// NewBstr and BstrUnits are where the substitute host's char16_t text and a
// BSTR's units meet: OLECHAR is char16_t on POSIX and wchar_t on Windows,
// both 16-bit UTF-16 code units.
// A new BSTR the receiver frees with SysFreeString; absent in, null out.
BSTR NewBstr(const std::optional<std::u16string>& text);
// Every code unit of a BSTR as it is; empty for null.
std::u16string_view BstrUnits(BSTR text);
// The text of a BSTR as UTF-8; a null BSTR reads as "".
std::string BstrToUtf8(BSTR text);
// The code units of a BSTR as they are; a null BSTR is absent.
std::optional<std::u16string> BstrText(BSTR text);

// A BSTR owned by the host for passing into the reporter, freed on scope exit.
class ScopedBstr {
 public:
  ScopedBstr() = default;  // null: an absent string
  explicit ScopedBstr(std::string_view utf8);
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  ~ScopedBstr();

  BSTR get() const { return text_; }
  // Frees the held string and hands out the slot for an out-parameter.
  BSTR* Out();

 private:
  BSTR text_ = nullptr;
};

}  // namespace fakehost

#endif
