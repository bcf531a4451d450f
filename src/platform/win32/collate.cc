// Collation with VarBstrCmp under the user's default locale, no flags. The
// texts go in as system BSTRs, so embedded NULs take part in the order.
#include "platform/win32/windows_headers.h"
#include <oleauto.h>

#include <new>

#include "platform/collate.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// A system BSTR for one comparison; freed on destruction.
class TempBstr {
 public:
  explicit TempBstr(std::u16string_view text)
      : value_(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {
    if (!value_) throw std::bad_alloc();
  }
  TempBstr(const TempBstr&) = delete;
  TempBstr& operator=(const TempBstr&) = delete;
  ~TempBstr() { ::SysFreeString(value_); }
  ::BSTR Get() const { return value_; }

 private:
  ::BSTR value_;
};

}  // namespace

int CollateCompare(std::u16string_view a, std::u16string_view b) {
  if (a == b) return 0;
  const TempBstr left(a);
  const TempBstr right(b);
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
