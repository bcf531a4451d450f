// The providers of the system parameter table and the helpers they share.
// Worker thread only.
#ifndef TALLYHAWK_ENV_SYSTEM_PARAM_PROVIDERS_H
#define TALLYHAWK_ENV_SYSTEM_PARAM_PROVIDERS_H

#include <new>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "tallyhawk/com.h"

namespace env {

// Writes fresh copies of `key` and of `compute()` into the out-parameters.
// Missing out-parameters: nothing is computed or written (E_POINTER). No
// memory: nothing is written (E_OUTOFMEMORY).
template <typename Compute>
HRESULT Provide(BSTR* name, BSTR* value, std::u16string_view key, Compute compute) {
  if (!name || !value) return E_POINTER;
  BSTR keyCopy = nullptr;
  try {
    const std::u16string text = compute();
    keyCopy = platform::ToBstr(key);
    BSTR valueCopy = platform::ToBstr(text);
    *name = keyCopy;
    *value = valueCopy;
    return S_OK;
  } catch (const std::bad_alloc&) {
    SysFreeString(keyCopy);
    return E_OUTOFMEMORY;
  }
}

// The provider cache rule: compute while the cache is empty, then a copy.
template <typename Source>
std::u16string Kept(std::u16string& cache, Source source) {
  if (cache.empty()) cache = source();
  return cache;
}

// Kept for a source whose fallback is not empty: the fallback is returned
// but not kept, so it is asked again at the next event.
template <typename Source>
std::u16string KeptUnless(std::u16string& cache, std::u16string_view fallback, Source source) {
  if (!cache.empty()) return cache;
  std::u16string value = source();
  if (value != fallback) cache = value;
  return value;
}

// "zr_sdkversion": the version recorded in the reporter module's own file.
std::u16string SdkVersionValue();

}  // namespace env

#endif
