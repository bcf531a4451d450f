// The framework object the reporter subscribes its sink to. It holds the
// sink while subscribed and hands it every host event the bridge fires.
#ifndef TALLYHAWK_QT_HOST_FRAMEWORK_H
#define TALLYHAWK_QT_HOST_FRAMEWORK_H

#include <atomic>

#include "tallyhawk/host.h"
#include "tallyhawk/host_events.h"

namespace tallyhawk::qt {

class HostFramework final : public IHostFramework {
 public:
  HostFramework() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // E_POINTER without a sink, E_NOINTERFACE when it is no IJWZRReportEvt;
  // a new subscription replaces the previous one.
  HRESULT STDMETHODCALLTYPE SubscribeEvents(REFIID eventInterface, REFIID sinkInterface, LONG flags,
                                            IUnknown* sink) override;
  HRESULT STDMETHODCALLTYPE UnsubscribeEvents(REFIID eventInterface, REFIID sinkInterface) override;

  // Passes one event to the subscribed sink; nothing when none is.
  void Fire(LONG kind, IHostElement* object);

 private:
  ~HostFramework();

  std::atomic<ULONG> refCount_{1};
  IJWZRReportEvt* sink_ = nullptr;  // one reference while subscribed
};

}  // namespace tallyhawk::qt

#endif
