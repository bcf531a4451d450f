// The host framework's event source: holds the sink the reporter subscribes
// and fires host events into it, as the host's UI framework would.
// Thread: the host's UI thread.
#ifndef TALLYHAWK_TOOLS_HOST_FAKE_FRAMEWORK_H
#define TALLYHAWK_TOOLS_HOST_FAKE_FRAMEWORK_H

#include <atomic>

#include "fakehost/com_ptr.h"
#include "tallyhawk/host.h"

namespace fakehost {

class FakeFramework final : public IHostFramework {
 public:
  static ComPtr<FakeFramework> Make();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // Keeps one reference to the sink's IJWZRReportEvt, replacing an earlier
  // sink. E_POINTER for a null sink, E_NOINTERFACE when it is no event sink.
  HRESULT STDMETHODCALLTYPE SubscribeEvents(REFIID eventInterface, REFIID sinkInterface,
                                            LONG flags, IUnknown* sink) override;
  // Releases the sink; S_FALSE when none was subscribed.
  HRESULT STDMETHODCALLTYPE UnsubscribeEvents(REFIID eventInterface,
                                              REFIID sinkInterface) override;

  // Calls the sink's OnZRReport(kind, object, 0, 0) and returns its status;
  // E_FAIL when nothing is subscribed.
  HRESULT Fire(LONG kind, IUnknown* object);
  bool Subscribed() const { return sink_ != nullptr; }
  int SubscribeCalls() const { return subscribeCalls_; }
  int UnsubscribeCalls() const { return unsubscribeCalls_; }
  const IID& LastEventInterface() const { return lastEventInterface_; }
  const IID& LastSinkInterface() const { return lastSinkInterface_; }
  LONG LastFlags() const { return lastFlags_; }

 private:
  FakeFramework() = default;
  ~FakeFramework();

  std::atomic<ULONG> refs_{1};
  IJWZRReportEvt* sink_ = nullptr;  // one reference held while subscribed
  int subscribeCalls_ = 0;
  int unsubscribeCalls_ = 0;
  IID lastEventInterface_{};
  IID lastSinkInterface_{};
  LONG lastFlags_ = 0;
};

}  // namespace fakehost

#endif
