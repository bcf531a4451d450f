// ITallyhawk's registrations, global parameters, identifiers and
// forwarding operations, seen through the events the host receives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/reporter_fixture.h"
#include "fakehost/fake_element.h"
#include "fakehost/fake_framework.h"
#include "fakehost/fake_providers.h"

namespace {

using fakehost::FakeElement;

// Calls ITallyhawk's setters, registrations and forwarding operations and checks them by their
// effects: on the fields of delivered events, on a fake element or on a fake framework. The setter
// tests change the reporter's state, post an event and read it back from the recording channel,
// which shows that an event carries the state of the moment it was posted. The forwarding cases
// share one parameterized test that calls an operation with null and then with a real element. The
// last tests cover attaching, detaching and what a new reporter starts with.
TEST_F(ReporterTest, CustomParamsFollowEverySetterRule) {
  TestBstr k(u"k"), v(u"v"), w(u"w"), empty(u""), other(u"other");
  EXPECT_EQ(S_OK, reporter_->SetCustomParam(k, v));
  EXPECT_EQ(S_OK, reporter_->SetCustomParam(empty, v));    // empty name: ignored
  EXPECT_EQ(S_OK, reporter_->SetCustomParam(nullptr, v));  // absent name: ignored
  EXPECT_EQ(S_OK, reporter_->SetCustomParam(other, nullptr));  // removing a missing name
  fakehost::RecordedEvent first = ReportOne(u"foo");
  EXPECT_EQ("v", first.Get("k"));
  EXPECT_FALSE(first.Has(""));

  EXPECT_EQ(S_OK, reporter_->SetCustomParam(k, w));
  EXPECT_EQ("w", ReportOne(u"foo").Get("k"));
  // A null value removes the name, so the next event lacks the key altogether instead of carrying
  // it empty.
  EXPECT_EQ(S_OK, reporter_->SetCustomParam(k, nullptr));
  EXPECT_FALSE(ReportOne(u"foo").Has("k"));
}

TEST_F(ReporterTest, GlobalParamSetAfterPostIsNotInThatEvent) {
  TestBstr k(u"late"), v(u"1");
  Report(u"foo", {});
  // Set after the first post but before the queue is drained. The first event must not pick it up,
  // even if the worker has yet to deliver it.
  reporter_->SetCustomParam(k, v);
  Report(u"foo", {});
  std::vector<fakehost::RecordedEvent> events = Drain();
  ASSERT_EQ(2u, events.size());
  EXPECT_FALSE(events[0].Has("late"));
  EXPECT_EQ("1", events[1].Get("late"));
}

TEST_F(ReporterTest, ClearCustomParamsKeepsCallbacks) {
  fakehost::FakeHostInfo info;
  info.Set(&IHostInfo::GetKp, "kp", "42");
  TestBstr key(u"zr_kp"), k(u"k"), v(u"v");
  reporter_->SetParamCallbackOwner(&info);
  // The callback is registered under "zr_kp", yet the value is found under "kp": the host's getter
  // supplies the field name together with the value.
  reporter_->RegisterParamCallback(key, &IHostInfo::GetKp);
  reporter_->SetCustomParam(k, v);
  reporter_->ClearCustomParams();
  fakehost::RecordedEvent event = ReportOne(u"foo");
  EXPECT_FALSE(event.Has("k"));
  EXPECT_EQ("42", event.Get("kp"));
}

TEST_F(ReporterTest, RegisterParamCallbackIgnoresEmptyKeysAndReplaces) {
  fakehost::FakeHostInfo info;
  info.Set(&IHostInfo::GetKp, "first", "1");
  info.Set(&IHostInfo::GetGuid, "second", "2");
  TestBstr key(u"a"), empty(u"");
  reporter_->SetParamCallbackOwner(&info);
  // The owner is already set, so "first" would show up if either of these two registrations were
  // kept.
  reporter_->RegisterParamCallback(empty, &IHostInfo::GetKp);
  reporter_->RegisterParamCallback(nullptr, &IHostInfo::GetKp);
  EXPECT_FALSE(ReportOne(u"foo").Has("first"));
  reporter_->RegisterParamCallback(key, &IHostInfo::GetKp);
  // Registering the same key again replaces the getter, so "first" disappears rather than being
  // sent next to "second".
  reporter_->RegisterParamCallback(key, &IHostInfo::GetGuid);
  fakehost::RecordedEvent event = ReportOne(u"foo");
  EXPECT_FALSE(event.Has("first"));
  EXPECT_EQ("2", event.Get("second"));
}

// One series of additions with the text it should give. Each value is added both as an id and as a
// name, so one expected string serves both fields.
struct ListCase {
  const char* label;
  std::vector<const char16_t*> values;  // null stands for an absent string
  std::string expected;
};

class ExperimentListTest : public ReporterTest, public ::testing::WithParamInterface<ListCase> {};

// Results are as if repeats were dropped by exact text and "#" were written only once the joined
// text is not empty.
TEST_P(ExperimentListTest, IdsAndNamesJoinDistinctValuesInFirstOrder) {
  for (const char16_t* value : GetParam().values) {
    if (value) {
      TestBstr text(value);
      reporter_->AddExperimentId(text);
      reporter_->AddExperimentName(text);
    } else {
      reporter_->AddExperimentId(nullptr);
      reporter_->AddExperimentName(nullptr);
    }
  }
  fakehost::RecordedEvent event = ReportOne(u"foo");
  EXPECT_EQ(GetParam().expected, event.Get("tab_experiment_id"));
  EXPECT_EQ(GetParam().expected, event.Get("zr_experiment_name"));
}

// An absent value counts as an empty one. In "empty_first" the empty string is remembered but adds
// no text, so "x" gets no separator and the last empty string is a repeat. In "empty_later" the
// empty string turns "a" into "a#", the null repeats it, and "b" makes "a##b".
INSTANTIATE_TEST_SUITE_P(
    Lists, ExperimentListTest,
    ::testing::Values(ListCase{"repeats", {u"a", u"b", u"a", u"c"}, "a#b#c"},
                      ListCase{"case_differs", {u"a", u"A"}, "a#A"},
                      ListCase{"empty_first", {u"", u"x", u""}, "x"},
                      ListCase{"absent_first", {nullptr, u"x"}, "x"},
                      ListCase{"empty_later", {u"a", u"", nullptr, u"b"}, "a##b"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReporterTest, UserAndBusinessIdsAreCarriedAbsentOrNot) {
  // Ids that were never set are still sent, as empty strings, so a receiver finds the key in
  // either case.
  fakehost::RecordedEvent unset = ReportOne(u"foo");
  EXPECT_EQ("", unset.Get("zr_user_id"));
  EXPECT_TRUE(unset.Has("zr_business_id"));
  TestBstr user(u"u1"), business(u"b\u4e2d");
  reporter_->SetUserId(user);
  reporter_->SetBusinessId(business);
  fakehost::RecordedEvent set = ReportOne(u"foo");
  EXPECT_EQ("u1", set.Get("zr_user_id"));
  // The host's UTF-16 text arrives as UTF-8: U+4E2D becomes the three bytes e4 b8 ad.
  EXPECT_EQ("b\xe4\xb8\xad", set.Get("zr_business_id"));
  reporter_->SetUserId(nullptr);
  EXPECT_EQ("", ReportOne(u"foo").Get("zr_user_id"));
}

TEST_F(ReporterTest, StateStringsChangedBetweenPostsReachOnlyTheLaterEvent) {
  TestBstr user(u"u1"), business(u"b1"), id(u"e1"), name(u"n1"), other(u"u2");
  reporter_->SetUserId(user);
  Report(u"first", {});
  Report(u"second", {});  // shares the first post's unchanged state
  // The first two events may still be queued here, so changing the user id must not alter the
  // state they share.
  reporter_->SetUserId(other);
  reporter_->SetBusinessId(business);
  reporter_->AddExperimentId(id);
  reporter_->AddExperimentName(name);
  Report(u"third", {});
  reporter_->SetUserId(nullptr);
  Report(u"fourth", {});
  // Tasks of equal priority may leave the queue in any order.
  std::map<std::string, fakehost::RecordedEvent> byName;
  for (fakehost::RecordedEvent& event : Drain()) byName[event.name] = std::move(event);
  // The events are looked up by name, so the four names have to differ; a lost event would leave
  // the map short.
  ASSERT_EQ(4u, byName.size());
  for (const char* early : {"first", "second"}) {
    EXPECT_EQ("u1", byName[early].Get("zr_user_id")) << early;
    EXPECT_EQ("", byName[early].Get("zr_business_id")) << early;
    EXPECT_EQ("", byName[early].Get("tab_experiment_id")) << early;
    EXPECT_EQ("", byName[early].Get("zr_experiment_name")) << early;
  }
  EXPECT_EQ("u2", byName["third"].Get("zr_user_id"));
  EXPECT_EQ("b1", byName["third"].Get("zr_business_id"));
  EXPECT_EQ("e1", byName["third"].Get("tab_experiment_id"));
  EXPECT_EQ("n1", byName["third"].Get("zr_experiment_name"));
  // Clearing the user id leaves the business id alone, so the fourth event still carries "b1".
  EXPECT_EQ("", byName["fourth"].Get("zr_user_id"));
  EXPECT_EQ("b1", byName["fourth"].Get("zr_business_id"));
}

TEST_F(ReporterTest, EventWithoutAnyRegistrationCarriesTheStateKeys) {
  fakehost::RecordedEvent event = ReportOne(u"foo");
  for (const char* key : {"zr_user_id", "tab_experiment_id", "zr_business_id", "zr_experiment_name",
                          "cold_us_stmp", "zr_us_stmp", "zr_usid", "zr_seqid", "zr_seqtime",
                          "zr_eid", "zr_pgid"})
    EXPECT_TRUE(event.Has(key)) << key;
  // The fixture resets the process state before each test, so numbering starts again and this
  // first event gets 1.
  EXPECT_EQ("1", event.Get("zr_seqid"));
  EXPECT_EQ(1, event.flag);
}

TEST_F(ReporterTest, EventPostedWithoutChannelNeverReachesTheHost) {
  reporter_->SetReportChannel(nullptr);
  // Posted while there is no channel, this event is dropped and not held back for the next one:
  // after the channel returns, "bar" arrives alone.
  Report(u"foo", {});
  reporter_->SetReportChannel(&channel_);
  Report(u"bar", {});
  std::vector<fakehost::RecordedEvent> events = Drain();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ("bar", events[0].name);
}

// One operation and its check. The call takes a plain interface pointer so that the test can pass
// null too; the check reads the fake element afterwards.
struct ForwardCase {
  const char* label;
  std::function<HRESULT(ITallyhawk&, IHostElement*)> call;
  std::function<bool(FakeElement&)> changed;
};

// Starts from 0, so a getter that writes nothing gives 0. The cases below set nonzero values and
// would then fail.
LONG Read(HRESULT (IHostElement::*getter)(LONG*), FakeElement& element) {
  LONG value = 0;
  (element.*getter)(&value);
  return value;
}

class ForwardingTest : public ReporterTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ForwardingTest, ReachesTheObjectAndIgnoresNull) {
  // A null element is accepted with S_OK and does nothing, unlike a null framework, for which
  // attaching and detaching return E_FAIL.
  EXPECT_EQ(S_OK, GetParam().call(*reporter_, nullptr));
  auto element = FakeElement::Make("e");
  EXPECT_EQ(S_OK, GetParam().call(*reporter_, element.get()));
  EXPECT_TRUE(GetParam().changed(*element));
}

const char16_t kKey[] = u"k";
const char16_t kValue[] = u"v";

INSTANTIATE_TEST_SUITE_P(
    Operations, ForwardingTest,
    ::testing::Values(
        ForwardCase{"SetElementParam",
                    [](ITallyhawk& r, IHostElement* o) {
                      // Key and value travel as integers that hold pointers to UTF-16 text. The
                      // arrays are at namespace scope, so lambdas without captures can use them
                      // and the text outlives the call.
                      return r.SetElementParam(o, reinterpret_cast<LONG_PTR>(kKey),
                                               reinterpret_cast<LONG_PTR>(kValue));
                    },
                    [](FakeElement& e) { return e.Params() == std::optional<std::string>("k=v"); }},
        ForwardCase{"SetPageParam",
                    [](ITallyhawk& r, IHostElement* o) {
                      // The page form writes to the same parameter text of the element as the
                      // element form, so both cases expect "k=v".
                      return r.SetPageParam(o, reinterpret_cast<LONG_PTR>(kKey),
                                            reinterpret_cast<LONG_PTR>(kValue));
                    },
                    [](FakeElement& e) { return e.Params() == std::optional<std::string>("k=v"); }},
        ForwardCase{"ClearElementParams",
                    [](ITallyhawk& r, IHostElement* o) {
                      // Gives the element a parameter first, since clearing an empty one would
                      // prove nothing. The test also calls this with null, hence the check before
                      // the cast.
                      if (o) static_cast<FakeElement*>(o)->WithParams("a=1");
                      return r.ClearElementParams(o);
                    },
                    [](FakeElement& e) { return e.Params().value_or("") == ""; }},
        ForwardCase{"ClearPageParams",
                    [](ITallyhawk& r, IHostElement* o) {
                      if (o) static_cast<FakeElement*>(o)->WithParams("a=1");
                      return r.ClearPageParams(o);
                    },
                    [](FakeElement& e) { return e.Params().value_or("") == ""; }},
        ForwardCase{"SetElementAttributeA",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetElementAttributeA(o, 7); },
                    [](FakeElement& e) { return e.AttributeA() == 7; }},
        ForwardCase{"SetPageAttributeA",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetPageAttributeA(o, 8); },
                    [](FakeElement& e) { return e.AttributeA() == 8; }},
        ForwardCase{"SetAttributeB",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetAttributeB(o, 9); },
                    [](FakeElement& e) { return e.AttributeB() == 9; }},
        ForwardCase{"SetPageId",
                    [](ITallyhawk& r, IHostElement* o) {
                      // The string is freed when this lambda returns, before the check reads the
                      // page id, so the element has to hold its own copy.
                      TestBstr id(u"home");
                      return r.SetPageId(o, id);
                    },
                    [](FakeElement& e) { return e.PageId() == std::optional<std::string>("home"); }},
        ForwardCase{"SetElementId",
                    [](ITallyhawk& r, IHostElement* o) {
                      TestBstr id(u"btn");
                      return r.SetElementId(o, id);
                    },
                    [](FakeElement& e) { return e.ElementId() == std::optional<std::string>("btn"); }},
        ForwardCase{"SetUniqueId",
                    [](ITallyhawk& r, IHostElement* o) {
                      TestBstr id(u"u7");
                      return r.SetUniqueId(o, id);
                    },
                    [](FakeElement& e) {
                      // The getter hands over a string that the caller must free. The comparison
                      // is finished before the free because the view points into that string.
                      BSTR out = nullptr;
                      e.GetUniqueId(&out);
                      const bool same = out && platform::BstrView(out) == u"u7";
                      SysFreeString(out);
                      return same;
                    }},
        ForwardCase{"SetClickPolicy",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetClickPolicy(o, 3); },
                    [](FakeElement& e) { return Read(&IHostElement::GetClickPolicy, e) == 3; }},
        ForwardCase{"SetExposurePolicy",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetExposurePolicy(o, 4); },
                    [](FakeElement& e) { return Read(&IHostElement::GetExposurePolicy, e) == 4; }},
        ForwardCase{"SetExposureEndPolicy",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetExposureEndPolicy(o, 5); },
                    [](FakeElement& e) { return Read(&IHostElement::GetExposureEndPolicy, e) == 5; }},
        ForwardCase{"SetCreatesPage",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetCreatesPage(o, 1); },
                    [](FakeElement& e) { return Read(&IHostElement::GetCreatesPage, e) == 1; }},
        ForwardCase{"SetSkipAsCreator",
                    [](ITallyhawk& r, IHostElement* o) { return r.SetSkipAsCreator(o, 1); },
                    [](FakeElement& e) { return Read(&IHostElement::GetSkipAsCreator, e) == 1; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReporterTest, AttachSubscribesTheSinkAndRoutesHostEvents) {
  EXPECT_EQ(E_FAIL, reporter_->AttachHostFramework(nullptr));
  auto framework = fakehost::FakeFramework::Make();
  EXPECT_EQ(S_OK, reporter_->AttachHostFramework(framework.get()));
  EXPECT_TRUE(framework->Subscribed());
  // The subscription names the same interface for the event source and for the sink.
  EXPECT_TRUE(framework->LastEventInterface() == IID_IJWZRReportEvt);
  EXPECT_TRUE(framework->LastSinkInterface() == IID_IJWZRReportEvt);
  EXPECT_EQ(0, framework->LastFlags());
  // An event without an element must be accepted as well.
  EXPECT_EQ(S_OK, framework->Fire(3, nullptr));
  EXPECT_EQ(S_OK, reporter_->DetachHostFramework(framework.get()));
  EXPECT_FALSE(framework->Subscribed());
}

TEST_F(ReporterTest, DetachWithoutFrameworkStillForgetsTheLastScan) {
  auto window = FakeElement::Make("main");
  window->WithRect({0, 0, 100, 100});
  window->AddChild("home", {0, 0, 100, 100});
  window->Children()[0]->WithPageId("home");
  Ko_GetReportWindowMgr()->AddWindow(window.get());
  reporter_->RescanNow();
  // Nothing has changed since the first scan, so this one posts no event.
  reporter_->RescanNow();
  // Detaching reports failure because there is no framework, but it still drops the result of the
  // last scan. The next scan therefore enters "home" again, which makes the second zr_pgin.
  EXPECT_EQ(E_FAIL, reporter_->DetachHostFramework(nullptr));
  reporter_->RescanNow();
  // The window manager belongs to the process, so the window is removed before this function lets
  // go of it. The checks above are EXPECTs, which do not return early and skip this line.
  Ko_GetReportWindowMgr()->RemoveWindow(window.get());
  std::vector<std::string> names;
  for (const fakehost::RecordedEvent& event : Drain()) names.push_back(event.name);
  EXPECT_EQ((std::vector<std::string>{"zr_pgin", "zr_pgin"}), names);
}

TEST_F(ReporterTest, ConstructionArmsTheFlushTimerAndStartsNoWorker) {
  // The fixture has only built the reporter and set its channel, and the flush timer already has
  // an id.
  EXPECT_NE(0u, reporter_->settingsFlushTimerIdForTesting());
  // No event was posted, so even a wait of zero milliseconds succeeds.
  EXPECT_EQ(S_OK, reporter_->WaitForDelivery(0));
}

}  // namespace
