// The report window manager's list operations.
#include "host/report_window_mgr.h"

#include <new>
#include <utility>

#include "host/com_identity.h"

namespace {

constexpr HRESULT kNotFound = S_FALSE;

// Holds `next` (adding a reference) in `slot` and drops the previous one.
template <class T>
void Replace(T*& slot, T* next) {
  if (slot == next) return;
  if (next) next->AddRef();
  T* previous = std::exchange(slot, next);
  if (previous) previous->Release();
}

}  // namespace

CReportWindowMgr::~CReportWindowMgr() { Clear(); }

// The window list is taken out before any reference is dropped, so a host
// object that calls back from Release never walks a list being emptied.
void CReportWindowMgr::Clear() {
  std::vector<IHostElement*> held = std::move(windows);
  windows.clear();
  Replace(extraWindow, static_cast<IHostElement*>(nullptr));
  Replace(extraObject, static_cast<IUnknown*>(nullptr));
  for (IHostElement* window : held)
    if (window) window->Release();
}

HRESULT CReportWindowMgr::FindById(LONG id, IHostElement** out) {
  if (!out) return E_POINTER;
  // The reference taken before asking a window keeps it alive through the
  // host call; it becomes the caller's reference if the window matches.
  IHostElement* match = nullptr;
  for (size_t i = 0; i < windows.size(); ++i) {
    IHostElement* window = windows[i];
    if (!window) continue;
    window->AddRef();
    LONG windowId = 0;
    window->GetWindowId(&windowId);
    IHostElement* dropped = window;
    if (windowId == id) dropped = std::exchange(match, window);
    if (dropped) dropped->Release();
  }
  if (!match) return E_FAIL;
  *out = match;
  return S_OK;
}

HRESULT CReportWindowMgr::AddWindow(IHostElement* window) {
  for (size_t i = 0; i < windows.size(); ++i)
    if (Tallyhawk::IsSameObject(windows[i], window)) return S_OK;
  try {
    windows.push_back(window);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (window) window->AddRef();
  return S_OK;
}

HRESULT CReportWindowMgr::RemoveWindow(IHostElement* window) {
  if (window && window == extraWindow) Replace(extraWindow, static_cast<IHostElement*>(nullptr));
  for (size_t i = 0; i < windows.size(); ++i) {
    if (!Tallyhawk::IsSameObject(windows[i], window)) continue;
    IHostElement* removed = windows[i];
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
    if (removed) removed->Release();
    return S_OK;
  }
  return kNotFound;
}

HRESULT CReportWindowMgr::GetWindowCount(LONG* count) {
  if (count) *count = static_cast<LONG>(windows.size());
  return S_OK;
}

HRESULT CReportWindowMgr::GetWindowAt(LONG index, IHostElement** out) {
  if (!out) return E_POINTER;
  if (index < 0 || static_cast<size_t>(index) >= windows.size()) return kNotFound;
  IHostElement* window = windows[static_cast<size_t>(index)];
  *out = window;
  if (!window) return kNotFound;
  window->AddRef();
  return S_OK;
}

HRESULT CReportWindowMgr::SetExtraObject(IUnknown* object) {
  Replace(extraObject, object);
  return S_OK;
}

HRESULT CReportWindowMgr::SetExtraWindow(IHostElement* window) {
  Replace(extraWindow, window);
  return S_OK;
}
