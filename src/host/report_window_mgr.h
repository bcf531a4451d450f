// The list of host windows whose contents the reporter scans, in
// registration order, kept unique by COM identity. One per process, handed
// out by Ko_GetReportWindowMgr; tests may construct their own.
//
// Thread: the host's UI thread only (no lock); only the reference count is
// atomic. Every window, extra object and extra window is held with one
// reference. Host objects are called back (QueryInterface, GetWindowId,
// Release) and may re-enter the manager: state is changed before a
// reference is dropped and lists are walked by index, so re-entry cannot
// crash it.
#ifndef TALLYHAWK_HOST_REPORT_WINDOW_MGR_H
#define TALLYHAWK_HOST_REPORT_WINDOW_MGR_H

#include <vector>

#include "host/unknown_object_impl.h"
#include "tallyhawk/report_window_mgr.h"

class CReportWindowMgr : public Tallyhawk::UnknownObjectImpl<CReportWindowMgr, IReportWindowMgr> {
 public:
  static constexpr IID kInterfaceId = IID_IReportWindowMgr;

  // Reference count 1, owned by the creator; free it with Release.
  CReportWindowMgr() = default;

  // 0 and the last window with `id` (reference added); E_FAIL and `out`
  // untouched when none; E_POINTER for a null `out`.
  HRESULT STDMETHODCALLTYPE FindById(LONG id, IHostElement** out) override;
  // 0, or E_OUTOFMEMORY with the list unchanged.
  HRESULT STDMETHODCALLTYPE AddWindow(IHostElement* window) override;
  HRESULT STDMETHODCALLTYPE RemoveWindow(IHostElement* window) override;
  // A null `count` is skipped; always 0.
  HRESULT STDMETHODCALLTYPE GetWindowCount(LONG* count) override;
  // E_POINTER for a null `out`.
  HRESULT STDMETHODCALLTYPE GetWindowAt(LONG index, IHostElement** out) override;
  HRESULT STDMETHODCALLTYPE SetExtraObject(IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE SetExtraWindow(IHostElement* window) override;

  // Drops every window, the extra object and the extra window, releasing
  // their references, so the manager holds what a new one holds.
  void Clear();

 private:
  ~CReportWindowMgr() override;

  std::vector<IHostElement*> windows;   // one reference per non-null entry
  IUnknown* extraObject = nullptr;      // one reference, may be null
  IHostElement* extraWindow = nullptr;  // one reference, may be null
};

#endif
