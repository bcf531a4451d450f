// Element and video events reported by the host: which pairs become fields,
// own parameters or trigger context, and how the page context records move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reporter_fixture.h"
#include "fakehost/fake_element.h"

namespace {

using fakehost::FakeElement;
using fakehost::RecordedEvent;

// The referring page object of p1 before any click.
#define kRefP1 R"({"is_h5_page":"1","pg_stp":"1","pgid":"p1"})"

// Posts element and video events through ReportElementEvent and compares the resulting fields and
// the JSON text in udf_kv. EnterPages builds the page context that the trigger tests start from;
// tests that skip it see cur_pg as an empty string. The pairs of an event can fill fields, stay in
// the param map or move the page context, and the context tests read the effect from the same
// event, a later one or the next scan. The last tests hand in iterables that misbehave or that
// count how they are used.
class ElementEventTest : public ReporterTest {
 protected:
  // A window with two visible pages entered by two scans: the H5 page "p1"
  // (step 1), then "p2" (step 2), which makes p1 the referring page.
  void EnterPages() {
    window_ = FakeElement::Make("main");
    window_->WithRect({0, 0, 1000, 1000});
    window_->AddChild("h5", {0, 0, 500, 500});
    window_->Children()[0]->WithPageId("p1").WithParams("is_h5_page=1");
    Ko_GetReportWindowMgr()->AddWindow(window_.get());
    reporter_->RescanNow();
    window_->AddChild("page2", {500, 0, 1000, 500});
    window_->Children()[1]->WithPageId("p2");
    reporter_->RescanNow();
    // Takes away the events that the two scans posted, because ReportOne expects exactly one event
    // in its own Drain().
    Drain();
  }

  ~ElementEventTest() override {
    // The window manager belongs to the process and outlives the test, so the window is taken out
    // before window_ lets go of it. Tests that never called EnterPages have no window here.
    if (window_) Ko_GetReportWindowMgr()->RemoveWindow(window_.get());
  }

  fakehost::ComPtr<FakeElement> window_;
};

TEST_F(ElementEventTest, VideoFieldsLeaveOnlyOtherPairsInTheParamMap) {
  // The two video keys become fields of the event and leave udf_kv, where "quality" stays beside
  // the empty cur_pg.
  RecordedEvent event = ReportOne(u"zr_video_start", {{"zr_video_contentid", "clip7"},
                                                      {"zr_start_type", "1"},
                                                      {"quality", "hd"}});
  EXPECT_EQ("clip7", event.Get("zr_video_contentid"));
  EXPECT_EQ("1", event.Get("zr_start_type"));
  EXPECT_EQ(R"({"cur_pg":"","quality":"hd"})", event.Get("udf_kv"));
}

TEST_F(ElementEventTest, FieldKeysMatchExactlyAndFirstOwnPairWins) {
  // "ZR_EID" differs in case, so it stays an ordinary pair. The exact "zr_eid" fills the field and
  // shows up in the map as "eid", and the second "k" is dropped.
  RecordedEvent event =
      ReportOne(u"zr_clck", {{"ZR_EID", "upper"}, {"zr_eid", "e9"}, {"k", "1"}, {"k", "2"}});
  EXPECT_EQ("e9", event.Get("zr_eid"));
  EXPECT_EQ(R"({"ZR_EID":"upper","cur_pg":"","eid":"e9","k":"1"})", event.Get("udf_kv"));
}

TEST_F(ElementEventTest, TriggerSourceMovesContextBeforeThePost) {
  EnterPages();
  // elem_id and elem_page_id feed the clicked element record and do not appear as pairs of their
  // own in udf_kv. The event itself already shows the moved context.
  RecordedEvent event = ReportOne(u"zr_video_start", {{"trigger_source", "tile"},
                                                      {"elem_id", "e1"},
                                                      {"elem_page_id", "p1"},
                                                      {"pgid", "p2"}});
  // clickPage is p2 (named by the own "pgid"); refPage and creationPage are
  // the H5 page p1, with e1 as the clicked element.
  EXPECT_EQ(
      R"({"cur_pg":{"cre_pg":{"is_h5_page":"1","last_clck_ele":{"eid":"e1","pgid":"p1"},"pg_stp":"1","pgid":"p1"},)"
      R"("pg_stp":"2","pgid":"p2","ref_pg":{"is_h5_page":"1","last_clck_ele":{"eid":"e1","pgid":"p1"},)"
      R"("pg_stp":"1","pgid":"p1"}},"pgid":"p2","trigger_source":"tile"})",
      event.Get("udf_kv"));
}

TEST_F(ElementEventTest, TriggerSourceWithoutElementIdChangesOnlyTheParamMaps) {
  EnterPages();
  // With elem_cid but no elem_id the context stays put: p1 gains no last_clck_ele and p2 no
  // cre_pg. The elem_cid pair is still kept out of the map.
  Report(u"zr_video_start", {{"trigger_source", "x"}, {"elem_cid", "c1"}, {"pgid", "p2"}});
  RecordedEvent event = Drain().back();
  EXPECT_EQ(R"({"cur_pg":{"pg_stp":"2","pgid":"p2","ref_pg":)" kRefP1 R"(},"pgid":"p2","trigger_source":"x"})",
            event.Get("udf_kv"));
}

TEST_F(ElementEventTest, TriggerPlayOnAClickUpdatesOnlyLaterEvents) {
  EnterPages();
  // The click is posted with the context as it was, p1 as referring page, and the context moves
  // afterwards.
  RecordedEvent click =
      ReportOne(u"zr_clck", {{"trigger_play", "1"}, {"eid", "e2"}, {"pgid", "p2"}});
  EXPECT_EQ(R"({"cur_pg":{"pg_stp":"2","pgid":"p2","ref_pg":)" kRefP1
            R"(},"eid":"e2","pgid":"p2","trigger_play":"1"})",
            click.Get("udf_kv"));
  // The click named its element with "eid", which stays a plain pair; with no "zr_eid" pair the
  // field is empty.
  EXPECT_EQ("", click.Get("zr_eid"));
  // By now p2, the page of the click, has replaced p1 as referring page and is the creation page
  // as well, both with e2 as the clicked element.
  RecordedEvent later = ReportOne(u"zr_video_end", {{"pgid", "p2"}});
  EXPECT_EQ(
      R"({"cur_pg":{"cre_pg":{"last_clck_ele":{"eid":"e2","pgid":"p2","trigger_play":"1"},"pg_stp":"2","pgid":"p2"},)"
      R"("pg_stp":"2","pgid":"p2","ref_pg":{"last_clck_ele":{"eid":"e2","pgid":"p2","trigger_play":"1"},)"
      R"("pg_stp":"2","pgid":"p2"}},"pgid":"p2"})",
      later.Get("udf_kv"));
}

TEST_F(ElementEventTest, ContextSetAfterAClickReachesTheNextScanEvents) {
  EnterPages();
  Report(u"zr_clck", {{"trigger_play", "1"}, {"eid", "e2"}, {"pgid", "p2"}});
  Drain();
  window_->Children()[1]->AddChild("tile", {500, 0, 600, 100});
  // p1 and p2 were entered by earlier scans, so the tile is the one new thing in this scan and
  // gives the single zr_imp.
  window_->Children()[1]->Children()[0]->WithElementId("tile").WithParams("pgid=p2");
  reporter_->RescanNow();
  std::vector<RecordedEvent> events = Drain();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ("zr_imp", events[0].name);
  EXPECT_EQ(
      R"({"cur_pg":{"cre_pg":{"last_clck_ele":{"eid":"e2","pgid":"p2","trigger_play":"1"},"pg_stp":"2","pgid":"p2"},)"
      R"("pg_stp":"2","pgid":"p2","ref_pg":{"last_clck_ele":{"eid":"e2","pgid":"p2","trigger_play":"1"},)"
      R"("pg_stp":"2","pgid":"p2"}},"eid":"tile","pgid":"p2"})",
      events[0].Get("udf_kv"));
}

TEST_F(ElementEventTest, TriggerPlayOnOtherNamesChangesNoRecord) {
  EnterPages();
  // The same pairs moved the context when they came with zr_clck; under this name p1 stays the
  // referring page.
  Report(u"zr_video_start", {{"trigger_play", "1"}, {"eid", "e2"}, {"pgid", "p2"}});
  Drain();
  RecordedEvent later = ReportOne(u"zr_video_end", {{"pgid", "p2"}});
  EXPECT_EQ(R"({"cur_pg":{"pg_stp":"2","pgid":"p2","ref_pg":)" kRefP1 R"(},"pgid":"p2"})",
            later.Get("udf_kv"));
}

TEST_F(ElementEventTest, NoPageIdFallsBackToTheLastEnteredPage) {
  EnterPages();
  // Without a "pgid" pair the event gets p2, entered by the second scan, as cur_pg, but no "pgid"
  // is added to its own pairs.
  RecordedEvent event = ReportOne(u"zr_video_start", {{"q", "1"}});
  EXPECT_EQ(R"({"cur_pg":{"pg_stp":"2","pgid":"p2","ref_pg":)" kRefP1 R"(},"q":"1"})",
            event.Get("udf_kv"));
}

TEST_F(ElementEventTest, AbsentIterableGivesAnEmptyEvent) {
  TestBstr name(u"zr_clck");
  ASSERT_EQ(S_OK, reporter_->ReportElementEvent(name, nullptr));
  // An absent name is accepted as well and gives an event with an empty name.
  ASSERT_EQ(S_OK, reporter_->ReportElementEvent(nullptr, nullptr));
  std::vector<RecordedEvent> events = Drain();
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ("", events[0].Get("zr_eid"));
  EXPECT_EQ(R"({"cur_pg":"","eid":""})", events[0].Get("udf_kv"));
  EXPECT_EQ("", events[1].name);
  EXPECT_TRUE(events[1].Has("zr_pgid"));
}

TEST_F(ElementEventTest, HostTextThatIsNotUtf8IsRepairedNotLost) {
  RecordedEvent event =
      ReportOne(u"zr_video_start", {{"k\xff", "a\xc3"}, {"zr_video_contentid", "\xe4\xb8"}});
  EXPECT_EQ("\xef\xbf\xbd", event.Get("zr_video_contentid"));
  EXPECT_EQ(R"({"cur_pg":"","k\ufffd":"a\ufffd"})", event.Get("udf_kv"));
}

TEST_F(ElementEventTest, KeysThatRepairAlikeAreOneKeyAndTheFirstWins) {
  // The third key is a well-formed U+FFFD. All three are equal once repaired, so duplicates have
  // to be looked for after the repair, not before.
  RecordedEvent event = ReportOne(u"zr_clck", {{"k\xff", "first"}, {"k\xfe", "second"}, {"k\xef\xbf\xbd", "third"}});
  EXPECT_EQ(R"({"cur_pg":"","eid":"","k\ufffd":"first"})", event.Get("udf_kv"));
}

// A host set that misbehaves in the ways a host object can: null texts,
// null iterators, an iteration that never ends, a call back into the
// reporter while its pairs are being read, one buffer reused for every text.
class HostileIterable final : public IIterable {
 public:
  // An instance has one fault; whatever that fault leaves alone acts as a plain set of the pairs
  // a, b and c with the value "v".
  enum class Fault { kNullTexts, kNullBegin, kEndless, kReentrant, kOneBuffer };
  HostileIterable(Fault fault, ITallyhawk* reporter) : fault_(fault), reporter_(reporter) {}

  // The tests keep the set on the stack, so Release must not delete it. The iterators come from
  // new and do delete themselves.
  void STDMETHODCALLTYPE Release() override {}
  IIterator* STDMETHODCALLTYPE Begin() override {
    return fault_ == Fault::kNullBegin ? nullptr : new Iterator(*this, 0);
  }
  IIterator* STDMETHODCALLTYPE End() override { return new Iterator(*this, kPairs); }
  uint32_t STDMETHODCALLTYPE Size() override { return kPairs; }
  bool STDMETHODCALLTYPE Contains(const char*) override { return false; }

 private:
  static constexpr size_t kPairs = 3;

  class Iterator final : public IIterator {
   public:
    Iterator(HostileIterable& set, size_t position) : set_(set), position_(position) {}
    void STDMETHODCALLTYPE Release() override { delete this; }
    IIterator* STDMETHODCALLTYPE Clone() override { return new Iterator(set_, position_); }
    void STDMETHODCALLTYPE Next() override { ++position_; }
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
      // With kEndless the end is never reached. Key() returns "c" for all positions from 2 on, so
      // the extra pairs are duplicates.
      return set_.fault_ == Fault::kEndless || position_ != static_cast<Iterator*>(other)->position_;
    }
    const char* STDMETHODCALLTYPE Key() override {
      if (set_.fault_ == Fault::kNullTexts) return nullptr;
      // Calls back when "a" has been read and "b" is under way. Another Key() call at this
      // position would post a further inner event, and the test counts exactly two events in all.
      if (set_.fault_ == Fault::kReentrant && position_ == 1) {
        fakehost::FakeIterable inner(
            fakehost::FakeIterable::Pairs{{"inner", "1"}, {"zr_eid", "inner_card"}});
        TestBstr name(u"zr_clck");
        set_.reporter_->ReportElementEvent(name, &inner);
      }
      const char* key = position_ == 0 ? "a" : position_ == 1 ? "b" : "c";
      return set_.fault_ == Fault::kOneBuffer ? set_.Reuse(key) : key;
    }
    const char* STDMETHODCALLTYPE Value() override {
      // The long text can make buffer_ reallocate, so a key pointer kept across this call may
      // dangle as well as show the wrong text.
      if (set_.fault_ == Fault::kOneBuffer) return set_.Reuse("a much longer value than the key");
      return set_.fault_ == Fault::kNullTexts ? nullptr : "v";
    }

   private:
    // Private, so that iterators can go away through Release() alone.
    ~Iterator() = default;
    HostileIterable& set_;
    size_t position_;
  };

  // Overwrites the one buffer every text is handed out in.
  const char* Reuse(const char* text) {
    buffer_ = text;
    return buffer_.c_str();
  }

  const Fault fault_;
  ITallyhawk* const reporter_;
  std::string buffer_;
};

TEST_F(ElementEventTest, HostileIterablesGiveEventsAndNoCrash) {
  using Fault = HostileIterable::Fault;
  TestBstr name(u"zr_clck");
  for (const Fault fault : {Fault::kNullTexts, Fault::kNullBegin, Fault::kEndless, Fault::kOneBuffer}) {
    HostileIterable params(fault, reporter_.get());
    ASSERT_EQ(S_OK, reporter_->ReportElementEvent(name, &params));
  }
  std::vector<RecordedEvent> events = Drain();
  ASSERT_EQ(4u, events.size());
  // Null texts are empty ones; the first pair of the empty key stays.
  EXPECT_EQ(R"({"":"","cur_pg":"","eid":""})", events[0].Get("udf_kv"));
  // A null Begin() counts as an empty set, with the same map as for an absent iterable.
  EXPECT_EQ(R"({"cur_pg":"","eid":""})", events[1].Get("udf_kv"));
  // An endless host is read up to the cap: its three keys, once each.
  EXPECT_EQ(R"({"a":"v","b":"v","c":"v","cur_pg":"","eid":""})", events[2].Get("udf_kv"));
  // Each key was taken before its value overwrote it.
  EXPECT_EQ(R"({"a":"a much longer value than the key","b":"a much longer value than the key",)"
            R"("c":"a much longer value than the key","cur_pg":"","eid":""})",
            events[3].Get("udf_kv"));
}

TEST_F(ElementEventTest, AHostCallingBackWhileItsPairsAreReadKeepsBothEventsWhole) {
  HostileIterable params(HostileIterable::Fault::kReentrant, reporter_.get());
  TestBstr name(u"zr_clck");
  ASSERT_EQ(S_OK, reporter_->ReportElementEvent(name, &params));
  std::vector<RecordedEvent> events = Drain();
  ASSERT_EQ(2u, events.size());
  // The inner event is posted while the outer one is still being read, so it arrives first. Its
  // "inner_card" must not show up in the outer event's eid.
  EXPECT_EQ(R"({"cur_pg":"","eid":"inner_card","inner":"1"})", events[0].Get("udf_kv"));
  EXPECT_EQ(R"({"a":"v","b":"v","c":"v","cur_pg":"","eid":""})", events[1].Get("udf_kv"));
}

TEST_F(ElementEventTest, IteratorsAreReleasedAndTheIterableIsNot) {
  fakehost::FakeIterable params({{"a", "1"}, {"b", "2"}});
  TestBstr name(u"foo");
  ASSERT_EQ(S_OK, reporter_->ReportElementEvent(name, &params));
  // Both Begin() and End() hand over an iterator that the reporter must release, while the
  // iterable stays the caller's.
  EXPECT_EQ(0, params.LiveIterators());
  EXPECT_EQ(0, params.Releases());
}

}  // namespace
