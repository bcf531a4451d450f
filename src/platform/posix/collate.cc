// Collation with wcscoll_l under the user's LC_COLLATE locale (the "C"
// locale when the user's cannot be made). wcscoll stops at a NUL, so texts
// are compared NUL-separated piece by piece.
#include <locale.h>
#include <wchar.h>

#include <string>

#include "platform/collate.h"

namespace platform {
namespace {

locale_t CollationLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0));
    if (made == static_cast<locale_t>(0)) made = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

// UTF-16 to UTF-32 into `out`; a lone surrogate becomes U+FFFD.
void ToWide(std::u16string_view text, std::wstring& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
    } else {
      out.push_back(static_cast<wchar_t>(unit));
    }
  }
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int CollateCompare(std::u16string_view a, std::u16string_view b) {
  // Identical texts collate equal in every locale; most comparisons of event
  // names end here or on the first call below without allocating.
  if (a == b) return 0;
  thread_local std::wstring wa;
  thread_local std::wstring wb;
  ToWide(a, wa);
  ToWide(b, wb);
  const locale_t locale = CollationLocale();
  // c_str() ends each piece at its first NUL; the pieces after it follow.
  size_t ia = 0;
  size_t ib = 0;
  for (;;) {
    const int order = locale != static_cast<locale_t>(0) ? wcscoll_l(wa.c_str() + ia, wb.c_str() + ib, locale)
                                                         : wcscmp(wa.c_str() + ia, wb.c_str() + ib);
    if (order != 0) return Sign(order);
    const size_t endA = wa.find(L'\0', ia);
    const size_t endB = wb.find(L'\0', ib);
    if (endA == std::wstring::npos || endB == std::wstring::npos)
      return (endA != std::wstring::npos) - (endB != std::wstring::npos);
    ia = endA + 1;
    ib = endB + 1;
  }
}

}  // namespace platform
