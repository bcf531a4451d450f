// The reporter as the host sees it: ITallyhawk and the two entry points.
//
// Threads. The UI thread is the thread that made the first call of
// Ko_GetTallyhawk; the reporter's timers belong to it and run only when it
// pumps them (tallyhawk/message_loop.h says how). Every operation is a UI-thread
// operation unless its comment says "Any thread". A UI-thread operation
// called on another thread returns RPC_E_WRONG_THREAD and does nothing at
// all: it reads no argument and calls no host object. The framework sink's
// OnZRReport follows the same rule.
//
// Strings. A BSTR passed in stays the caller's: the reporter reads it during
// the call and copies what it keeps. Null is an absent string, distinct from
// "" where an operation says so; every report writes both as "".
//
// Objects. Host objects, providers, the channel and the callback owner are
// kept as plain pointers without a reference (no AddRef, no Release): each
// must stay alive while it is registered, and may be destroyed after it is
// replaced or unregistered and WaitForDelivery has returned S_OK. An object
// argument of a forwarding operation is only used during the call.
//
// Status. S_OK unless a comment says otherwise; a failing call leaves the
// reporter as it was. E_OUTOFMEMORY when a copy cannot be made.
//
// "zr_pgid" of an impression ("zr_imp", "zr_imp_end") and of a click
// ("zr_clck") is not the page the element sits in. It is the page id of the
// visible page whose own page id equals the element's "pgid" pair, read
// from the element's parameter string ("pgid=home&pos=1"). Without such a
// pair, or when no visible page has that id, it is the element's own page
// id, usually empty. Events the host posts through ReportElementEvent take
// their page from the pairs the host passes.
#ifndef TALLYHAWK_TALLYHAWK_H
#define TALLYHAWK_TALLYHAWK_H

#include "tallyhawk/com.h"
#include "tallyhawk/host.h"
#include "tallyhawk/host_events.h"
#include "tallyhawk/iterable.h"
#include "tallyhawk/message_loop.h"
#include "tallyhawk/report_window_mgr.h"

// Not reference counted; lives until the process ends.
class ITallyhawk {
 public:
  // A global parameter sent with every later event. Null name: nothing.
  // Value present: stored under the name (an empty name is ignored). Null
  // value: the entry is removed.
  virtual HRESULT STDMETHODCALLTYPE SetCustomParam(BSTR name, BSTR value) = 0;
  // `callback` is called on the worker thread on the object given to
  // SetParamCallbackOwner for every later event. Null or empty key: nothing.
  virtual HRESULT STDMETHODCALLTYPE RegisterParamCallback(BSTR key, ParamCallback callback) = 0;
  // Removes every global parameter; registered callbacks stay.
  virtual HRESULT STDMETHODCALLTYPE ClearCustomParams() = 0;

  // Forwarding operations: each calls the same-named setter of `object`
  // with the remaining arguments, ignores its result and returns S_OK. A
  // null object: nothing is called, S_OK. The reporter keeps no copy; scans
  // read the values back from the object.
  virtual HRESULT STDMETHODCALLTYPE SetElementParam(IHostElement* object, LONG_PTR first,
                                                    LONG_PTR second) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementAttributeA(IHostElement* object, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearElementParams(IHostElement* object) = 0;
  // The BSTR is handed to the object as it came; it stays the caller's.
  virtual HRESULT STDMETHODCALLTYPE SetPageId(IHostElement* object, BSTR pageId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageParam(IHostElement* object, LONG_PTR first,
                                                 LONG_PTR second) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageAttributeA(IHostElement* object, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearPageParams(IHostElement* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementId(IHostElement* object, BSTR elementId) = 0;
  // Policy values: tallyhawk/host_events.h.
  virtual HRESULT STDMETHODCALLTYPE SetClickPolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposurePolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAttributeB(IHostElement* object, LONG_PTR value) = 0;

  // Subscribes the reporter's event sink: SubscribeEvents(IID_IJWZRReportEvt,
  // IID_IJWZRReportEvt, 0, sink), whose result it returns. The framework
  // takes its own reference to the sink by COM rules; the framework itself
  // gets none. Null: E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE AttachHostFramework(IHostFramework* framework) = 0;
  // Always first writes the cached counters to the settings file and drops
  // the last scan (releasing the host objects it held). Then null: E_FAIL;
  // else UnsubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt) and its result.
  virtual HRESULT STDMETHODCALLTYPE DetachHostFramework(IHostFramework* framework) = 0;
  // Receives every event posted from now on, on the worker thread; an event
  // keeps the channel it was posted with. Null unregisters: later events are
  // composed and dropped (the debug log says so once).
  virtual HRESULT STDMETHODCALLTYPE SetReportChannel(IReportChannel* channel) = 0;
  // Stored and never used.
  virtual HRESULT STDMETHODCALLTYPE SetReservedObject(IUnknown* object) = 0;
  // Window lists (";name;name;"), asked on the UI thread when windows are
  // shown or hidden. The BSTR the provider returns is freed by the reporter.
  virtual HRESULT STDMETHODCALLTYPE SetExcludedWindowListProvider(IStringProvider* provider) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMainWindowListProvider(IStringProvider* provider) = 0;
  // The settings file's base name, asked on the worker thread; the reporter
  // frees the returned BSTR.
  virtual HRESULT STDMETHODCALLTYPE SetSettingsFileNameProvider(IStringProvider* provider) = 0;
  // The object the registered callbacks are called on, on the worker thread;
  // the reporter frees the name and value BSTRs they return.
  virtual HRESULT STDMETHODCALLTYPE SetParamCallbackOwner(IHostInfo* owner) = 0;
  // Posts an element or video event with the host's pairs. `params` may be
  // null; it is read during the call only and never released.
  virtual HRESULT STDMETHODCALLTYPE ReportElementEvent(BSTR eventName, IIterable* params) = 0;
  // Defaults for elements whose own policy is 0 or less (2, 2 and 1 at start).
  virtual HRESULT STDMETHODCALLTYPE SetDefaultClickPolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultExposurePolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultExposureEndPolicy(LONG policy) = 0;
  // Forwarding, as above.
  virtual HRESULT STDMETHODCALLTYPE SetUniqueId(IHostElement* object, BSTR uniqueId) = 0;
  // Any thread. Stored as copies under one lock and sent with every later
  // event; the two Add operations keep each distinct value once, in order.
  virtual HRESULT STDMETHODCALLTYPE SetUserId(BSTR userId) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExperimentId(BSTR experimentId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBusinessId(BSTR businessId) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExperimentName(BSTR experimentName) = 0;
  // Forwarding, as above.
  virtual HRESULT STDMETHODCALLTYPE SetCreatesPage(IHostElement* object, LONG flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSkipAsCreator(IHostElement* object, LONG flag) = 0;
  // Runs a whole scan now, on the calling (UI) thread.
  virtual HRESULT STDMETHODCALLTYPE RescanNow() = 0;
  // Any thread but the worker's (from a channel or callback it returns
  // RPC_E_WRONG_THREAD); meant for once, before the host exits. Waits for
  // the event being composed to finish, then at most `limitMs` until the
  // worker's queue is empty. S_OK: everything posted was delivered. S_FALSE
  // (still a success code): the limit passed with events queued or being
  // composed; they stay queued and are delivered later while the process
  // lives.
  virtual HRESULT STDMETHODCALLTYPE WaitForDelivery(uint32_t limitMs) = 0;

 protected:
  ~ITallyhawk() = default;
};

extern "C" {
// The process's reporter, built on the first call, whose thread becomes the
// UI thread. Not reference counted: never release it. Null if it could not
// be built; the next call tries again. Make the first call before any other
// thread uses the module.
TALLYHAWK_EXPORT ITallyhawk* Ko_GetTallyhawk(void);
// The process's report window manager. The module keeps its own reference;
// no reference is added for the caller, who must not release it either.
TALLYHAWK_EXPORT IReportWindowMgr* Ko_GetReportWindowMgr(void);
}

#endif
