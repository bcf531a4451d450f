// The list of host windows whose contents the reporter tracks. Reference
// counted by COM rules (the module holds one reference for good); used on
// the UI thread, where the reporter registers windows on framework event 8
// and removes them on event 9. Its operations take no lock.
#ifndef TALLYHAWK_REPORT_WINDOW_MGR_H
#define TALLYHAWK_REPORT_WINDOW_MGR_H

#include "tallyhawk/host.h"

// {40AC4FA2-887B-4EAF-B02E-443495DCFEAA}
inline constexpr IID IID_IReportWindowMgr = {
    0x40AC4FA2, 0x887B, 0x4EAF, {0xB0, 0x2E, 0x44, 0x34, 0x95, 0xDC, 0xFE, 0xAA}};

class IReportWindowMgr : public IUnknown {
 public:
  // 0 if a window has this id (the last such window, with a reference
  // added), else E_FAIL and `out` untouched.
  virtual HRESULT STDMETHODCALLTYPE FindById(LONG id, IHostElement** out) = 0;
  // Always 0; a window already registered (by COM identity) is kept once.
  // The manager adds a reference to the window and keeps it until removed.
  virtual HRESULT STDMETHODCALLTYPE AddWindow(IHostElement* window) = 0;
  // 0 if removed (its reference released), 1 if not registered.
  virtual HRESULT STDMETHODCALLTYPE RemoveWindow(IHostElement* window) = 0;
  // Always 0.
  virtual HRESULT STDMETHODCALLTYPE GetWindowCount(LONG* count) = 0;
  // 0 with a reference added, or 1 for an index out of range or a null entry.
  virtual HRESULT STDMETHODCALLTYPE GetWindowAt(LONG index, IHostElement** out) = 0;
  // Each holds the object with a reference added, releasing the one it held.
  virtual HRESULT STDMETHODCALLTYPE SetExtraObject(IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExtraWindow(IHostElement* window) = 0;

 protected:
  ~IReportWindowMgr() = default;
};

#endif
