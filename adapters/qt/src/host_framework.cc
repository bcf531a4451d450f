/*
 * Holds at most one event sink and passes fired events to it within the call to Fire.
 */
#include "host_framework.h"

#include "cost_meter.h"

namespace tallyhawk::qt {

HostFramework::~HostFramework() {
  if (sink_) sink_->Release();
}

HRESULT HostFramework::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown) {
    *out = static_cast<IHostFramework*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG HostFramework::AddRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG HostFramework::Release() {
  const ULONG left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT HostFramework::SubscribeEvents(REFIID, REFIID, LONG, IUnknown* sink) {
  if (!sink) return E_POINTER;
  void* found = nullptr;
  // QueryInterface hands back a reference, which sink_ keeps until it is replaced, unsubscribed or
  // destroyed with the framework. Asking before the old sink is released means a failed
  // subscription leaves the old one in place, and subscribing the same sink twice does not drop
  // its last reference.
  const HRESULT status = sink->QueryInterface(IID_IJWZRReportEvt, &found);
  if (FAILED(status) || !found) return E_NOINTERFACE;
  if (sink_) sink_->Release();
  sink_ = static_cast<IJWZRReportEvt*>(found);
  return S_OK;
}

HRESULT HostFramework::UnsubscribeEvents(REFIID, REFIID) {
  if (!sink_) return S_FALSE;
  sink_->Release();
  sink_ = nullptr;
  return S_OK;
}

void HostFramework::Fire(LONG kind, IHostElement* object) {
  if (!sink_) return;
  // The sink may unsubscribe inside the call; keep it alive until it returns.
  IJWZRReportEvt* sink = sink_;
  sink->AddRef();
  {
    // The inner block ends the span before the sink is released, so only the report itself falls
    // within it.
    cost_meter::Span span(false);
    sink->OnZRReport(kind, object, 0, 0);
  }
  sink->Release();
}

}  // namespace tallyhawk::qt
