// Interfaces the host application implements and the reporter calls.
// Getters fill one out-parameter that the caller pre-sets; their status is
// ignored, so a failing getter leaves the pre-set value. A BSTR returned
// through an out-parameter belongs to the receiver, which frees it with
// SysFreeString: make it with the SysAllocString family of tallyhawk/com.h
// (the module's on POSIX, the system's oleaut32 on Windows). A BSTR
// passed in stays the caller's and is valid during the call only.
#ifndef TALLYHAWK_HOST_H
#define TALLYHAWK_HOST_H

#include "tallyhawk/com.h"
#include "tallyhawk/iterable.h"

// {A5DFF81A-B003-4967-A286-87EB38041C7C}
inline constexpr IID IID_IHostElement = {
    0xA5DFF81A, 0xB003, 0x4967, {0xA2, 0x86, 0x87, 0xEB, 0x38, 0x04, 0x1C, 0x7C}};
// {46816C2A-0FEA-45B6-B4B0-CF884E1996F5}
inline constexpr IID IID_IJWZRReportEvt = {
    0x46816C2A, 0x0FEA, 0x45B6, {0xB4, 0xB0, 0xCF, 0x88, 0x4E, 0x19, 0x96, 0xF5}};

// A window, page or element of the host's UI framework, called on the UI
// thread only. GetNextSibling and GetFirstChild return an element with a
// reference added (null, and any status, when there is none), which the
// reporter releases. The reporter holds a reference to each object of its
// last scan until the next scan or DetachHostFramework. The tracking reads
// the page id, element id, unique id, parameter string and policies back
// from the object at every scan; the reporter keeps no copy of them.
class IHostElement : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPageStep(LONG* step) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) = 0;
  // The two words are the host's own (for example a key and a value).
  virtual HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearParams() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParams(BSTR* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* uniqueId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR uniqueId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetElementId(BSTR* elementId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementId(BSTR elementId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG flag) = 0;

 protected:
  ~IHostElement() = default;
};

// The host framework's event source. SubscribeEvents receives the
// reporter's sink (an IUnknown that answers IID_IJWZRReportEvt); the
// framework keeps its own reference until UnsubscribeEvents, and fires
// OnZRReport on the UI thread (kinds: tallyhawk/host_events.h).
class IHostFramework : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SubscribeEvents(REFIID eventInterface, REFIID sinkInterface,
                                                    LONG flags, IUnknown* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnsubscribeEvents(REFIID eventInterface,
                                                      REFIID sinkInterface) = 0;

 protected:
  ~IHostFramework() = default;
};

// Receives every finished event, on the reporter's worker thread, one at a
// time. `eventName` and `params` are the reporter's and valid only during
// the call; the reporter calls params->Release afterwards (iterators the
// channel takes from it are the channel's to release). The status is ignored.
// A channel must not call the reporter's UI-thread operations: they refuse
// this thread.
class IReportChannel {
 public:
  virtual HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG flag) = 0;

 protected:
  ~IReportChannel() = default;
};

// One host callback that yields a string (window lists, settings base
// name). Called on the UI thread for the window lists and on the worker for
// the settings base name; the reporter frees the returned BSTR.
class IStringProvider {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetValue(BSTR* value) = 0;

 protected:
  ~IStringProvider() = default;
};

// The parameter callback owner: each getter fills a name and a value.
// Called on the reporter's worker thread; the reporter frees both BSTRs.
class IHostInfo {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetKp(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetKpOpenId(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHbOpenId(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMainLogin(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVUserId(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelId(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCallType(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCallFrom(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCallExtra(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColdStart(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPyxId(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGuid(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevBrand(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevModel(BSTR* name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIsVip(BSTR* name, BSTR* value) = 0;

 protected:
  ~IHostInfo() = default;
};

// A getter of IHostInfo registered through ITallyhawk::RegisterParamCallback.
typedef HRESULT (IHostInfo::*ParamCallback)(BSTR* name, BSTR* value);

// The host framework's event interface, implemented by the reporter's sink.
// OnZRReport returns RPC_E_WRONG_THREAD, doing nothing, off the UI thread.
class IJWZRReportEvt : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE OnZRReport(LONG kind, IUnknown* object, LONG detail1,
                                               LONG detail2) = 0;

 protected:
  ~IJWZRReportEvt() = default;
};

#endif
