/*
 * Implements an element that has a fixed id and almost nothing else to tell. The id getter hands
 * out the constant, the two visibility getters answer hidden and not visible, the other getters go
 * through Nothing, and the setters refuse. The class adds no data members, so no call here changes
 * what a later one answers.
 */
#include "change_carrier.h"

namespace tallyhawk::qt {
namespace {

// S_FALSE says the call worked but had no value to give: `*out` stays as the caller set it, so it
// must not be read as an answer. A null `out` gives E_POINTER, as in GetElementId.
template <typename T>
HRESULT Nothing(T* out) {
  return out ? S_FALSE : E_POINTER;
}

}  // namespace

HRESULT ChangeCarrier::GetElementId(BSTR* elementId) {
  if (!elementId) return E_POINTER;
  // Each call allocates a new BSTR and stores it only once it exists, so on E_OUTOFMEMORY the
  // caller's variable is unchanged.
  BSTR id = SysAllocString(kElementId);
  if (!id) return E_OUTOFMEMORY;
  *elementId = id;
  return S_OK;
}

// Hidden and invisible, so even a scan that met it would drop it.
HRESULT ChangeCarrier::GetHidden(LONG* hidden) { return WriteValue<LONG>(true, hidden, 1); }
HRESULT ChangeCarrier::GetVisible(LONG* visible) { return WriteValue<LONG>(true, visible, 0); }

HRESULT ChangeCarrier::GetName(BSTR* name) { return Nothing(name); }
HRESULT ChangeCarrier::GetNextSibling(IHostElement** next) { return Nothing(next); }
HRESULT ChangeCarrier::GetFirstChild(IHostElement** child) { return Nothing(child); }
HRESULT ChangeCarrier::GetPageId(BSTR* pageId) { return Nothing(pageId); }
HRESULT ChangeCarrier::GetRect(RECT* rect) { return Nothing(rect); }
HRESULT ChangeCarrier::GetWindowId(LONG* id) { return Nothing(id); }
HRESULT ChangeCarrier::GetStackOrder(LONG* order) { return Nothing(order); }
HRESULT ChangeCarrier::GetParams(BSTR* params) { return Nothing(params); }
HRESULT ChangeCarrier::GetClickPolicy(LONG* policy) { return Nothing(policy); }
HRESULT ChangeCarrier::GetExposurePolicy(LONG* policy) { return Nothing(policy); }
HRESULT ChangeCarrier::GetExposureEndPolicy(LONG* policy) { return Nothing(policy); }
HRESULT ChangeCarrier::GetUniqueId(BSTR* uniqueId) { return Nothing(uniqueId); }
HRESULT ChangeCarrier::GetCreatesPage(LONG* flag) { return Nothing(flag); }
HRESULT ChangeCarrier::GetSkipAsCreator(LONG* flag) { return Nothing(flag); }

// The setters ignore their arguments, so the fixed id cannot be replaced.
HRESULT ChangeCarrier::SetPageId(BSTR) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetParam(LONG_PTR, LONG_PTR) { return E_NOTIMPL; }
HRESULT ChangeCarrier::ClearParams() { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetClickPolicy(LONG) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetExposurePolicy(LONG) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetExposureEndPolicy(LONG) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetUniqueId(BSTR) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetElementId(BSTR) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetCreatesPage(LONG) { return E_NOTIMPL; }
HRESULT ChangeCarrier::SetSkipAsCreator(LONG) { return E_NOTIMPL; }

}  // namespace tallyhawk::qt
