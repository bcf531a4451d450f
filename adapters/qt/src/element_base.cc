/*
 * Gives adapter elements their identity, lifetime and stored values: the first reference belongs
 * to the creator, and the element deletes itself when the last one is released.
 */
#include "element_base.h"

namespace tallyhawk::qt {

HRESULT ElementBase::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IHostElement) {
    *out = static_cast<IHostElement*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ElementBase::AddRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG ElementBase::Release() {
  // Acquire-release lets the thread that deletes see what others wrote before they released;
  // AddRef needs no such ordering.
  const ULONG left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT ElementBase::SetAttributeA(LONG_PTR value) {
  attributeA_ = value;
  return S_OK;
}

HRESULT ElementBase::SetAttributeB(LONG_PTR value) {
  attributeB_ = value;
  return S_OK;
}

HRESULT ElementBase::GetPageStep(LONG* step) { return WriteValue(Alive(), step, pageStep_); }

HRESULT ElementBase::SetPageStep(LONG step) {
  if (!Alive()) return E_FAIL;
  pageStep_ = step;
  return S_OK;
}

}  // namespace tallyhawk::qt
