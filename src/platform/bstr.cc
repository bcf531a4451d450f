// Crossing between BSTRs and the module's strings, over the platform's
// Sys* functions.
#include "platform/bstr.h"

#include <limits>
#include <new>

namespace platform {

std::optional<std::u16string> FromBstr(BSTR text) {
  if (!text) return std::nullopt;
  return std::u16string(BstrView(text));
}

std::u16string FromBstrOrEmpty(BSTR text) { return std::u16string(BstrView(text)); }

BSTR ToBstr(std::u16string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  BSTR out = SysAllocStringLen(OleChars(text.data()), static_cast<uint32_t>(text.size()));
  if (!out) throw std::bad_alloc();
  return out;
}

}  // namespace platform
