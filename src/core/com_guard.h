// Keeps C++ exceptions from crossing an interface the host calls: a failure
// becomes the status code the caller can read.
#ifndef TALLYHAWK_CORE_COM_GUARD_H
#define TALLYHAWK_CORE_COM_GUARD_H

#include <new>
#include <system_error>

#include "tallyhawk/com.h"

namespace core {

// Runs `body` (returning HRESULT); out of memory gives E_OUTOFMEMORY and any
// other error E_FAIL.
template <class Body>
HRESULT GuardedCall(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace core

#endif
