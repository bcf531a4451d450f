// The framework event sink: events reach the bound owner method unchanged,
// its interface answers, and binding and releasing free what they should.
#include "host/report_evt_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "fakehost/fake_element.h"

namespace {

// {11111111-2222-3333-4444-555555555555}
constexpr IID kOtherIid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

struct Event {
  LONG kind;
  IUnknown* object;
  LONG detail1;
  LONG detail2;
};

// Stands for the reporter: records events and answers with `status`.
class Owner {
 public:
  HRESULT OnHostEvent(LONG kind, IUnknown* object, LONG detail1, LONG detail2) {
    events.push_back({kind, object, detail1, detail2});
    if (onEvent) onEvent();
    return status;
  }
  HRESULT OnOtherEvent(LONG, IUnknown*, LONG, LONG) {
    ++otherCalls;
    return S_FALSE;
  }

  CJWZRReportEvtPtr<Owner> sink = CJWZRReportEvtPtr<Owner>::Create(this);
  std::vector<Event> events;
  HRESULT status = S_OK;
  int otherCalls = 0;
  std::function<void()> onEvent;
};

// The sink's reference count as seen through AddRef/Release.
ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(ReportEvtSinkTest, EventReachesTheHandlerUnchangedAndReturnsItsStatus) {
  Owner owner;
  owner.sink.Bind(&Owner::OnHostEvent);
  const fakehost::ComPtr<fakehost::FakeElement> element = fakehost::FakeElement::Make("window");
  owner.status = static_cast<HRESULT>(0x80070057);
  EXPECT_EQ(owner.sink.Get()->OnZRReport(7, element.get(), -3, 0x7fffffff), owner.status);
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].kind, 7);
  EXPECT_EQ(owner.events[0].object, element.get());
  EXPECT_EQ(owner.events[0].detail1, -3);
  EXPECT_EQ(owner.events[0].detail2, 0x7fffffff);
  EXPECT_EQ(element->RefCount(), 1u);
}

TEST(ReportEvtSinkTest, UnboundSinkAnswersNotImplemented) {
  Owner owner;
  EXPECT_EQ(owner.sink.Get()->OnZRReport(8, nullptr, 0, 0), E_NOTIMPL);
  EXPECT_TRUE(owner.events.empty());
}

TEST(ReportEvtSinkTest, SinkWithoutOwnerAnswersUnexpected) {
  CJWZRReportEvtPtr<Owner> orphan = CJWZRReportEvtPtr<Owner>::Create(nullptr);
  orphan.Bind(&Owner::OnHostEvent);
  EXPECT_EQ(orphan.Get()->OnZRReport(7, nullptr, 0, 0), E_UNEXPECTED);
}

TEST(ReportEvtSinkTest, HolderKeepsExactlyOneReference) {
  Owner owner;
  EXPECT_EQ(RefCount(owner.sink.Get()), 1u);
  CJWZRReportEvtPtr<Owner> copy = owner.sink;
  EXPECT_EQ(RefCount(owner.sink.Get()), 2u);
  CJWZRReportEvtPtr<Owner> empty;
  EXPECT_FALSE(empty);
  empty.Bind(&Owner::OnHostEvent);
}

TEST(ReportEvtSinkTest, QueryInterfaceAnswersItsThreeIdsWithOnePointer) {
  Owner owner;
  IJWZRReportEvt* sink = owner.sink.Get();
  for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IJWZRReportEvt}) {
    void* out = nullptr;
    const ULONG before = RefCount(sink);
    ASSERT_EQ(sink->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(sink));
    EXPECT_EQ(RefCount(sink), before + 1);
  }
  for (int i = 0; i < 3; ++i) sink->Release();
  EXPECT_EQ(RefCount(sink), 1u);
}

TEST(ReportEvtSinkTest, QueryInterfaceRefusesOtherIdsAndNullOut) {
  Owner owner;
  IJWZRReportEvt* sink = owner.sink.Get();
  for (const IID& iid : {kOtherIid, IID_IHostElement}) {
    void* out = &owner;
    EXPECT_EQ(sink->QueryInterface(iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(sink->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(RefCount(sink), 1u);
}

TEST(ReportEvtSinkTest, DispatchAnswersWithoutATypeLibrary) {
  Owner owner;
  IJWZRReportEvt* sink = owner.sink.Get();
  uint32_t count = 0;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(sink->GetTypeInfoCount(nullptr), E_POINTER);

  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&owner);
  EXPECT_EQ(sink->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  EXPECT_EQ(sink->GetTypeInfo(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(sink->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(sink->GetIDsOfNames(IID_IJWZRReportEvt, nullptr, 1, 0, nullptr),
            TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(sink->Invoke(1, IID_IJWZRReportEvt, 0, 1, nullptr, nullptr, nullptr, nullptr),
            TYPE_E_LIBNOTREGISTERED);
  EXPECT_TRUE(owner.events.empty());
}

// A callback that counts its own destructions, bound through SetCallback.
class CountingCallback final : public CJWZRReportEvt<Owner>::FOnZRReport {
 public:
  explicit CountingCallback(int* destroyed) : destroyed_(destroyed) {}
  ~CountingCallback() override { ++*destroyed_; }
  HRESULT Invoke(LONG, IUnknown*, LONG, LONG) override { return S_OK; }

 private:
  int* destroyed_;
};

TEST(ReportEvtSinkTest, RebindingDestroysThePreviousCallback) {
  Owner owner;
  int destroyed = 0;
  owner.sink.Get()->SetCallback(std::make_unique<CountingCallback>(&destroyed));
  owner.sink.Bind(&Owner::OnOtherEvent);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(owner.sink.Get()->OnZRReport(1, nullptr, 0, 0), S_FALSE);
  EXPECT_EQ(owner.otherCalls, 1);
  owner.sink.Bind(&Owner::OnHostEvent);
  EXPECT_EQ(owner.sink.Get()->OnZRReport(2, nullptr, 0, 0), S_OK);
  EXPECT_EQ(owner.otherCalls, 1);
  EXPECT_EQ(owner.events.size(), 1u);
}

TEST(ReportEvtSinkTest, LastReleaseDestroysTheCallback) {
  int destroyed = 0;
  {
    Owner owner;
    owner.sink.Get()->SetCallback(std::make_unique<CountingCallback>(&destroyed));
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

// The handler may rebind or drop the last reference while it runs: the sink
// and the running callback outlive the call.
TEST(ReportEvtSinkTest, HandlerMayRebindAndReleaseDuringTheCall) {
  Owner owner;
  owner.sink.Bind(&Owner::OnHostEvent);
  IJWZRReportEvt* sink = owner.sink.Get();
  owner.onEvent = [&] {
    owner.sink.Bind(&Owner::OnOtherEvent);
    owner.sink = CJWZRReportEvtPtr<Owner>();
  };
  sink->AddRef();  // the framework's reference, dropped at the end
  EXPECT_EQ(sink->OnZRReport(9, nullptr, 0, 0), S_OK);
  EXPECT_EQ(sink->OnZRReport(9, nullptr, 0, 0), S_FALSE);
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.otherCalls, 1);
}

}  // namespace
