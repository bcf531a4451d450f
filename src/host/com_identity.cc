// Identity test through QueryInterface(IID_IUnknown).
#include "host/com_identity.h"

namespace Tallyhawk {

namespace {

// The object's IUnknown, with the reference the query added; null when the
// object does not answer.
IUnknown* IdentityOf(IUnknown* object) {
  void* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, &identity))) return nullptr;
  return static_cast<IUnknown*>(identity);
}

}  // namespace

bool IsSameObject(IUnknown* a, IUnknown* b) {
  if (!a) return !b;
  if (!b) return false;
  IUnknown* identityA = IdentityOf(a);
  IUnknown* identityB = IdentityOf(b);
  const bool same = identityA == identityB;
  if (identityA) identityA->Release();
  if (identityB) identityB->Release();
  return same;
}

}  // namespace Tallyhawk
