// The three IUnknown operations for a module object that implements one
// interface: an atomic reference count that starts at 1 (the creator's
// reference) and QueryInterface for IUnknown and Derived::kInterfaceId.
#ifndef TALLYHAWK_HOST_UNKNOWN_OBJECT_IMPL_H
#define TALLYHAWK_HOST_UNKNOWN_OBJECT_IMPL_H

#include <atomic>

#include "tallyhawk/com.h"

namespace Tallyhawk {

// Derived must declare `static constexpr IID kInterfaceId`. The object frees
// itself when the last reference is released; references may be taken and
// dropped from any thread.
template <class Derived, class Interface>
class UnknownObjectImpl : public Interface {
 public:
  UnknownObjectImpl(const UnknownObjectImpl&) = delete;
  UnknownObjectImpl& operator=(const UnknownObjectImpl&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid != IID_IUnknown && riid != Derived::kInterfaceId) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
  }

  ULONG STDMETHODCALLTYPE Release() override {
    const LONG remaining = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) delete this;
    return static_cast<ULONG>(remaining);
  }

 protected:
  UnknownObjectImpl() = default;
  virtual ~UnknownObjectImpl() = default;

 private:
  std::atomic<LONG> refCount{1};
};

}  // namespace Tallyhawk

#endif
