// The reporter's thread rules: operations reserved for the UI thread refuse
// every other thread before touching anything, the any-thread setters work
// from anywhere, and WaitForDelivery says whether everything was delivered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/reporter_fixture.h"
#include "fakehost/fake_element.h"
#include "fakehost/fake_framework.h"
#include "fakehost/fake_providers.h"
#include "platform/debug_log.h"

namespace {

using fakehost::FakeElement;

// Runs the reporter's operations on the right and the wrong thread and compares the HRESULTs and
// the events that come out. One table wraps each UI-thread operation in a callable with a common
// signature, so the same list serves two tests: one expects a refusal from another thread, the
// other success with a null element on the test's own thread, which acts as the UI thread. The
// remaining tests cover framework events, racing posts, the any-thread setters, the delivery wait
// and calls made from inside the channel. Reported events are collected through the fixture once
// the calls are done.
struct UiOperation {
  const char* name;
  // Operations that concern the reporter alone ignore the element; the others pass it on, and it
  // may be null.
  std::function<HRESULT(ITallyhawk&, IHostElement*)> call;
};

// Every operation reserved for the UI thread, with arguments that would
// change something if it ran.
std::vector<UiOperation> UiOperations() {
  // These objects are static because the operations use them after this function has returned, and
  // a reporter that accepts one may go on holding its address.
  static fakehost::RecordingChannel otherChannel;
  static fakehost::FakeStringProvider provider{std::string("other")};
  static fakehost::FakeHostInfo info;
  static const char16_t kFirst[] = u"k";
  static const char16_t kSecond[] = u"v";
  // The parameter setters take their strings as LONG_PTR, so the pointer itself is passed; the
  // static arrays keep it valid.
  const auto word = [](const char16_t* text) { return reinterpret_cast<LONG_PTR>(text); };
  // Lends one BSTR to a single call: the string lives until `op` has returned. Its text,
  // "changed", is a marker that the refusal test later looks for in a reported event.
  const auto text = [](ITallyhawk& r, auto op) {
    TestBstr value(u"changed");
    return op(r, static_cast<BSTR>(value));
  };
  return {
      {"SetCustomParam", [&](ITallyhawk& r, IHostElement*) {
         return text(r, [](ITallyhawk& t, BSTR v) { return t.SetCustomParam(v, v); });
       }},
      {"RegisterParamCallback", [&](ITallyhawk& r, IHostElement*) {
         return text(r, [](ITallyhawk& t, BSTR v) {
           return t.RegisterParamCallback(v, &IHostInfo::GetKp);
         });
       }},
      {"ClearCustomParams", [](ITallyhawk& r, IHostElement*) { return r.ClearCustomParams(); }},
      {"SetElementParam",
       [=](ITallyhawk& r, IHostElement* e) { return r.SetElementParam(e, word(kFirst), word(kSecond)); }},
      {"SetElementAttributeA", [](ITallyhawk& r, IHostElement* e) { return r.SetElementAttributeA(e, 7); }},
      {"ClearElementParams", [](ITallyhawk& r, IHostElement* e) { return r.ClearElementParams(e); }},
      {"SetPageId", [&](ITallyhawk& r, IHostElement* e) {
         return text(r, [e](ITallyhawk& t, BSTR v) { return t.SetPageId(e, v); });
       }},
      {"SetPageParam",
       [=](ITallyhawk& r, IHostElement* e) { return r.SetPageParam(e, word(kFirst), word(kSecond)); }},
      {"SetPageAttributeA", [](ITallyhawk& r, IHostElement* e) { return r.SetPageAttributeA(e, 7); }},
      {"ClearPageParams", [](ITallyhawk& r, IHostElement* e) { return r.ClearPageParams(e); }},
      {"SetElementId", [&](ITallyhawk& r, IHostElement* e) {
         return text(r, [e](ITallyhawk& t, BSTR v) { return t.SetElementId(e, v); });
       }},
      {"SetClickPolicy", [](ITallyhawk& r, IHostElement* e) { return r.SetClickPolicy(e, 1); }},
      {"SetExposurePolicy", [](ITallyhawk& r, IHostElement* e) { return r.SetExposurePolicy(e, 1); }},
      {"SetExposureEndPolicy",
       [](ITallyhawk& r, IHostElement* e) { return r.SetExposureEndPolicy(e, 2); }},
      {"SetAttributeB", [](ITallyhawk& r, IHostElement* e) { return r.SetAttributeB(e, 7); }},
      {"AttachHostFramework", [](ITallyhawk& r, IHostElement*) {
         // The status alone would not show a subscription made before the refusal, so the
         // framework's own count is checked too. If it is not 0, E_UNEXPECTED replaces the status
         // and the caller's comparison fails.
         auto framework = fakehost::FakeFramework::Make();
         const HRESULT status = r.AttachHostFramework(framework.get());
         return framework->SubscribeCalls() == 0 ? status : E_UNEXPECTED;
       }},
      {"DetachHostFramework", [](ITallyhawk& r, IHostElement*) {
         auto framework = fakehost::FakeFramework::Make();
         const HRESULT status = r.DetachHostFramework(framework.get());
         return framework->UnsubscribeCalls() == 0 ? status : E_UNEXPECTED;
       }},
      {"SetReportChannel", [](ITallyhawk& r, IHostElement*) { return r.SetReportChannel(&otherChannel); }},
      {"SetReservedObject", [](ITallyhawk& r, IHostElement* e) { return r.SetReservedObject(e); }},
      {"SetExcludedWindowListProvider",
       [](ITallyhawk& r, IHostElement*) { return r.SetExcludedWindowListProvider(&provider); }},
      {"SetMainWindowListProvider",
       [](ITallyhawk& r, IHostElement*) { return r.SetMainWindowListProvider(&provider); }},
      {"SetSettingsFileNameProvider",
       [](ITallyhawk& r, IHostElement*) { return r.SetSettingsFileNameProvider(&provider); }},
      {"SetParamCallbackOwner", [](ITallyhawk& r, IHostElement*) { return r.SetParamCallbackOwner(&info); }},
      {"ReportElementEvent", [&](ITallyhawk& r, IHostElement*) {
         return text(r, [](ITallyhawk& t, BSTR v) { return t.ReportElementEvent(v, nullptr); });
       }},
      {"SetDefaultClickPolicy", [](ITallyhawk& r, IHostElement*) { return r.SetDefaultClickPolicy(1); }},
      {"SetDefaultExposurePolicy", [](ITallyhawk& r, IHostElement*) { return r.SetDefaultExposurePolicy(1); }},
      {"SetDefaultExposureEndPolicy",
       [](ITallyhawk& r, IHostElement*) { return r.SetDefaultExposureEndPolicy(2); }},
      {"SetUniqueId", [&](ITallyhawk& r, IHostElement* e) {
         return text(r, [e](ITallyhawk& t, BSTR v) { return t.SetUniqueId(e, v); });
       }},
      {"SetCreatesPage", [](ITallyhawk& r, IHostElement* e) { return r.SetCreatesPage(e, 1); }},
      {"SetSkipAsCreator", [](ITallyhawk& r, IHostElement* e) { return r.SetSkipAsCreator(e, 1); }},
      {"RescanNow", [](ITallyhawk& r, IHostElement*) { return r.RescanNow(); }},
  };
}

template <class Body>
auto OnAnotherThread(Body body) {
  // The async policy forces a new thread; the default policy could defer the body and run it on
  // the calling thread inside get(). As get() blocks until the body is done, calls made through
  // this helper follow one another and may use the caller's locals by reference.
  return std::async(std::launch::async, std::move(body)).get();
}

TEST_F(ReporterTest, UiOperationsRefuseAnotherThreadAndChangeNothing) {
  std::vector<std::string> log;  // written by the calling thread, read after it joined
  platform::debug_log::SetSinkForTesting([&](std::string_view line) { log.emplace_back(line); });
  auto element = FakeElement::Make("tile");
  // The starting values differ from what the operations would write, such as "changed" or 7, so
  // one that got through shows in the checks below.
  element->WithPageId("home").WithElementId("tile").WithParams("pos=1");
  for (const UiOperation& op : UiOperations()) {
    // The UI thread is blocked while the operation runs, so the element and the reporter are
    // touched by one thread at a time here.
    EXPECT_EQ(RPC_E_WRONG_THREAD, OnAnotherThread([&] { return op.call(*reporter_, element.get()); }))
        << op.name;
  }
  // The sink refers to the local `log`, so it is removed before the ASSERT below, which can leave
  // the test early.
  platform::debug_log::SetSinkForTesting(nullptr);
  // Every operation in the table is refused, yet one line is expected; it names SetCustomParam
  // because that is the first entry.
  ASSERT_EQ(1u, log.size());  // told once, naming the first refused operation
  EXPECT_THAT(log[0], ::testing::HasSubstr("SetCustomParam was called off the UI thread"));
  EXPECT_EQ("home", element->PageId().value_or(""));
  EXPECT_EQ("tile", element->ElementId().value_or(""));
  EXPECT_EQ("pos=1", element->Params().value_or(""));
  EXPECT_EQ(0, element->AttributeA());
  EXPECT_EQ(0, element->AttributeB());
  // The one reference left is the test's own pointer. SetReservedObject, for one, is handed the
  // element, and a reference kept there would make this 2.
  EXPECT_EQ(1u, element->RefCount());  // no reference kept by the reporter

  // The channel, the global parameters and the queue are as they were.
  fakehost::RecordedEvent event = ReportOne(u"foo");
  EXPECT_EQ("foo", event.name);
  // SetCustomParam passes the marker as both key and value, so had it run, the event would be
  // expected to carry a key named "changed".
  EXPECT_FALSE(event.Has("changed"));
}

TEST_F(ReporterTest, UiOperationsWithANullObjectOnTheUiThreadReturnSuccess) {
  for (const UiOperation& op : UiOperations()) {
    const std::string name = op.name;
    // These two entries build their own framework and ignore the element, so a null never reaches
    // them. They also turn a subscription into E_UNEXPECTED, which only suits a refused call.
    // Their null case is checked after the loop.
    if (name == "AttachHostFramework" || name == "DetachHostFramework") continue;
    EXPECT_EQ(S_OK, op.call(*reporter_, nullptr)) << op.name;
  }
  // A null framework is a failure, unlike a null element or page, which the operations above
  // accept with S_OK.
  EXPECT_EQ(E_FAIL, reporter_->AttachHostFramework(nullptr));
  EXPECT_EQ(E_FAIL, reporter_->DetachHostFramework(nullptr));
}

TEST_F(ReporterTest, FrameworkEventsFromAnotherThreadAreRefused) {
  auto framework = fakehost::FakeFramework::Make();
  ASSERT_EQ(S_OK, reporter_->AttachHostFramework(framework.get()));
  auto window = FakeElement::Make("main");
  // Fire hands back the status of the reporter's handler, which is how the refusal becomes visible
  // here.
  EXPECT_EQ(RPC_E_WRONG_THREAD, OnAnotherThread([&] {
              return framework->Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, window.get());
            }));
  EXPECT_TRUE(Drain().empty());
  // The same event from the UI thread does produce output, which proves that the empty result
  // before it came from the refusal and not from an event that reports nothing.
  EXPECT_EQ(S_OK, framework->Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, window.get()));
  EXPECT_FALSE(Drain().empty());
  // Detaching comes last but before the locals go, so the reporter is not left attached to a
  // framework that this test is about to release.
  reporter_->DetachHostFramework(framework.get());
}

// Four threads post at once while the UI thread keeps posting: only the UI
// thread's events are delivered, and (under ThreadSanitizer) nothing races.
TEST_F(ReporterTest, ConcurrentReportElementEventFromOtherThreadsIsRefused) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  // Atomic because the four threads count into it at the same time.
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // Each thread has its own parameters and name, so the reporter is the only object under test
      // that the threads share.
      fakehost::FakeIterable params({{"zr_pgid", "p"}, {"k", "v"}});
      TestBstr name(u"foo");
      for (int i = 0; i < kRounds; ++i)
        if (reporter_->ReportElementEvent(name, &params) == RPC_E_WRONG_THREAD) ++refused;
    });
  }
  // The UI thread posts while the others are being refused. Its events have another name, "bar",
  // so a "foo" that slipped through would show both in the count and in the name check.
  for (int i = 0; i < kRounds; ++i) Report(u"bar", {{"trigger_source", "h5"}});
  // All threads are joined before the totals are read: 4 * 200 = 800 refusals, and 200 delivered
  // events.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kThreads * kRounds, refused.load());
  std::vector<fakehost::RecordedEvent> events = Drain();
  EXPECT_EQ(static_cast<size_t>(kRounds), events.size());
  for (const auto& event : events) EXPECT_EQ("bar", event.name);
}

TEST_F(ReporterTest, AnyThreadSettersWorkFromAnotherThread) {
  TestBstr user(u"u1"), experiment(u"e1"), business(u"b1"), experimentName(u"n1");
  EXPECT_EQ(S_OK, OnAnotherThread([&] { return reporter_->SetUserId(user); }));
  EXPECT_EQ(S_OK, OnAnotherThread([&] { return reporter_->AddExperimentId(experiment); }));
  EXPECT_EQ(S_OK, OnAnotherThread([&] { return reporter_->SetBusinessId(business); }));
  EXPECT_EQ(S_OK, OnAnotherThread([&] { return reporter_->AddExperimentName(experimentName); }));
  // Each setter has finished by now, because the helper waits for its thread. The event is checked
  // for the experiment id and name; for the user and business ids only the status is checked.
  fakehost::RecordedEvent event = ReportOne(u"foo");
  EXPECT_EQ("e1", event.Get("tab_experiment_id"));
  EXPECT_EQ("n1", event.Get("zr_experiment_name"));
  EXPECT_EQ(S_OK, OnAnotherThread([&] { return reporter_->WaitForDelivery(60000); }));
}

TEST_F(ReporterTest, WaitForDeliveryTellsWhetherEverythingWasDelivered) {
  EXPECT_EQ(S_OK, reporter_->WaitForDelivery(0));  // nothing posted yet
  // With dispatch held, the two reports stay queued, so the outcome of both short waits does not
  // depend on how fast the worker is.
  reporter_->workerPool().HoldDispatch(true);
  Report(u"foo", {});
  Report(u"foo", {});
  const HRESULT queued = reporter_->WaitForDelivery(0);
  const HRESULT stillQueued = reporter_->WaitForDelivery(1);
  // The results are compared only after the release, so the checks run with the worker free again.
  reporter_->workerPool().HoldDispatch(false);
  EXPECT_EQ(S_FALSE, queued);
  EXPECT_EQ(S_FALSE, stillQueued);
  // S_FALSE counts as success for SUCCEEDED, so a caller that needs to know whether everything was
  // delivered must compare with S_OK.
  EXPECT_TRUE(SUCCEEDED(queued));
  EXPECT_EQ(S_OK, reporter_->WaitForDelivery(60000));
  EXPECT_EQ(2u, channel_.TakeNew().size());
}

// A channel that calls back into the reporter runs on the worker: the wait
// would wait for itself and the UI operations belong to another thread.
TEST_F(ReporterTest, CallsFromInsideTheChannelAreRefusedWithoutDeadlock) {
  std::vector<HRESULT> seen;
  // The channel asks for its stamp while it handles an event, which puts these three calls on the
  // worker thread.
  channel_.SetStamp([&]() -> int64_t {
    TestBstr name(u"again");
    seen.push_back(reporter_->WaitForDelivery(60000));
    // Were this post accepted, its own delivery would ask for a stamp again and add further
    // entries to `seen`.
    seen.push_back(reporter_->ReportElementEvent(name, nullptr));
    seen.push_back(reporter_->RescanNow());
    return 0;
  });
  ReportOne(u"foo");
  // Exactly three entries also means that the stamp was asked for once, for the one event
  // reported.
  EXPECT_EQ((std::vector<HRESULT>{RPC_E_WRONG_THREAD, RPC_E_WRONG_THREAD, RPC_E_WRONG_THREAD}),
            seen);
}

}  // namespace
