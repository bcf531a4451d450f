// The reporter as the host sees it: ITallyhawk and the two entry points.
// Everything here is called on the host's UI thread unless noted.
#ifndef TALLYHAWK_TALLYHAWK_H
#define TALLYHAWK_TALLYHAWK_H

#include "tallyhawk/com.h"
#include "tallyhawk/host.h"
#include "tallyhawk/host_events.h"
#include "tallyhawk/iterable.h"
#include "tallyhawk/message_loop.h"
#include "tallyhawk/report_window_mgr.h"

// Not reference counted; lives until the process ends. Strings passed in
// stay the caller's; host objects and providers are kept without a
// reference, so each must outlive its registration.
class ITallyhawk {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetCustomParam(BSTR name, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterParamCallback(BSTR key, ParamCallback callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearCustomParams() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementParam(IHostElement* object, LONG_PTR first,
                                                    LONG_PTR second) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementAttributeA(IHostElement* object, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearElementParams(IHostElement* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageId(IHostElement* object, BSTR pageId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageParam(IHostElement* object, LONG_PTR first,
                                                 LONG_PTR second) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPageAttributeA(IHostElement* object, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearPageParams(IHostElement* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetElementId(IHostElement* object, BSTR elementId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClickPolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposurePolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(IHostElement* object, LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAttributeB(IHostElement* object, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE AttachHostFramework(IHostFramework* framework) = 0;
  virtual HRESULT STDMETHODCALLTYPE DetachHostFramework(IHostFramework* framework) = 0;
  // Called on the worker thread for every event from then on; null unregisters.
  virtual HRESULT STDMETHODCALLTYPE SetReportChannel(IReportChannel* channel) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetReservedObject(IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExcludedWindowListProvider(IStringProvider* provider) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMainWindowListProvider(IStringProvider* provider) = 0;
  // Also called on the worker thread.
  virtual HRESULT STDMETHODCALLTYPE SetSettingsFileNameProvider(IStringProvider* provider) = 0;
  // Its registered getters are called on the worker thread.
  virtual HRESULT STDMETHODCALLTYPE SetParamCallbackOwner(IHostInfo* owner) = 0;
  // `params` may be null; it is read during the call only and not released.
  virtual HRESULT STDMETHODCALLTYPE ReportElementEvent(BSTR eventName, IIterable* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultClickPolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultExposurePolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultExposureEndPolicy(LONG policy) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUniqueId(IHostElement* object, BSTR uniqueId) = 0;
  // These four may be called from any thread.
  virtual HRESULT STDMETHODCALLTYPE SetUserId(BSTR userId) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExperimentId(BSTR experimentId) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBusinessId(BSTR businessId) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExperimentName(BSTR experimentName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCreatesPage(IHostElement* object, LONG flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSkipAsCreator(IHostElement* object, LONG flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE RescanNow() = 0;
  // Blocks until the worker's queue is empty and no event is being composed,
  // or the limit has passed.
  virtual HRESULT STDMETHODCALLTYPE WaitForDelivery(uint32_t limitMs) = 0;

 protected:
  ~ITallyhawk() = default;
};

extern "C" {
// The process's reporter, built on the first call (on the host's UI thread;
// its timers belong to that thread). Null if it could not be built; the next
// call tries again. Never release it.
TALLYHAWK_EXPORT ITallyhawk* Ko_GetTallyhawk(void);
// The process's report window manager. The module keeps its own reference;
// no reference is added for the caller.
TALLYHAWK_EXPORT IReportWindowMgr* Ko_GetReportWindowMgr(void);
}

#endif
