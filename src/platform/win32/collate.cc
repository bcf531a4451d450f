// Collation with VarBstrCmp under the user's default locale, no flags. The
// texts go in as system BSTRs, so embedded NULs take part in the order.
#include <windows.h>
#include <oleauto.h>

#include "platform/bstr.h"
#include "platform/collate.h"

namespace platform {

int CollateCompare(std::u16string_view a, std::u16string_view b) {
  if (a == b) return 0;
  BstrHolder left;
  *left.Out() = ToBstr(a);
  BstrHolder right;
  *right.Out() = ToBstr(b);
  switch (VarBstrCmp(left.Get(), right.Get(), LOCALE_USER_DEFAULT, 0)) {
    case VARCMP_LT:
      return -1;
    case VARCMP_GT:
      return 1;
    case VARCMP_EQ:
      return 0;
    default:
      // No order from the system (VARCMP_NULL or a failure): code units decide.
      return a < b ? -1 : 1;
  }
}

}  // namespace platform
