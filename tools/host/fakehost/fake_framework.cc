// The substitute host's framework event source.
#include "fakehost/fake_framework.h"

namespace fakehost {

// Holds at most one event sink and passes fired events to it. SubscribeEvents queries the given
// object for IJWZRReportEvt and keeps the reference the query yields; Fire calls through it, and
// UnsubscribeEvents or the destructor gives it back. A new object already counts one reference,
// which Make adopts without adding another.
ComPtr<FakeFramework> FakeFramework::Make() {
  return ComPtr<FakeFramework>::Adopt(new FakeFramework());
}

FakeFramework::~FakeFramework() {
  if (sink_) sink_->Release();
}

HRESULT FakeFramework::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown) {
    AddRef();
    *out = static_cast<IHostFramework*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FakeFramework::AddRef() { return ++refs_; }

ULONG FakeFramework::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  // Returns the local copy, since the object may have just been deleted.
  return left;
}

HRESULT FakeFramework::SubscribeEvents(REFIID eventInterface, REFIID sinkInterface, LONG flags,
                                       IUnknown* sink) {
  // Recorded before any check, so refused subscriptions show in the readbacks too.
  ++subscribeCalls_;
  lastEventInterface_ = eventInterface;
  lastSinkInterface_ = sinkInterface;
  lastFlags_ = flags;
  if (!sink) return E_POINTER;
  void* found = nullptr;
  const HRESULT hr = sink->QueryInterface(IID_IJWZRReportEvt, &found);
  if (FAILED(hr) || !found) return E_NOINTERFACE;
  // The old sink goes only after the new one is in hand: a failed call leaves the earlier
  // subscription working, and subscribing the same object again cannot drop its last reference.
  if (sink_) sink_->Release();
  sink_ = static_cast<IJWZRReportEvt*>(found);
  return S_OK;
}

HRESULT FakeFramework::UnsubscribeEvents(REFIID eventInterface, REFIID sinkInterface) {
  ++unsubscribeCalls_;
  lastEventInterface_ = eventInterface;
  lastSinkInterface_ = sinkInterface;
  if (!sink_) return S_FALSE;
  sink_->Release();
  sink_ = nullptr;
  return S_OK;
}

HRESULT FakeFramework::Fire(LONG kind, IUnknown* object) {
  if (!sink_) return E_FAIL;
  return sink_->OnZRReport(kind, object, 0, 0);
}

}  // namespace fakehost
