/*
 * Copies text between QString and BSTR, keeping null distinct from empty.
 */
#include "bstr_text.h"

namespace tallyhawk::qt::text {

BSTR ToBstr(const QString& text) {
  if (text.isNull()) return nullptr;
  // Passing the length keeps embedded NULs and makes an empty, non-null text a zero-length BSTR.
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                           static_cast<uint32_t>(text.size()));
}

QString FromBstr(BSTR text) {
  if (!text) return QString();
  return QString::fromUtf16(text, static_cast<qsizetype>(SysStringLen(text)));
}

QString FromWord(LONG_PTR word) {
  const auto* text = reinterpret_cast<const char16_t*>(word);
  return text ? QString::fromUtf16(text) : QStringLiteral("");
}

HRESULT Write(BSTR* out, const QString& text) {
  if (!out) return E_POINTER;
  if (text.isNull()) return S_OK;
  BSTR copy = ToBstr(text);
  // Null text has already returned, so null here means the allocation failed.
  if (!copy) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

}  // namespace tallyhawk::qt::text
