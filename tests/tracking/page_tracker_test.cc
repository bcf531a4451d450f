// Scans as the reporter runs them: the order of what one scan reports, page
// steps and stay times, exposure policies, and the page context records
// that page entries and clicks update.
#include "tracking/page_tracker.h"

#include <gtest/gtest.h>

#include "tracker_fixture.h"
#include "tracking/element_snapshot.h"

namespace trackingtest {
namespace {

using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so members such as the tracker and its records
// start afresh and page steps count from 1 again.
class PageTrackerTest : public TrackerTest {};

TEST_F(PageTrackerTest, OneScanReportsExitsThenEntriesThenStartsThenEnds) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& home = AddPage(window, "home", {0, 0, 500, 500});
  // End policy 2 makes the banner report its end; under the default policy the second scan would
  // have no zr_imp_end to put in order.
  AddElement(home, "banner", {0, 0, 100, 100}).WithExposureEndPolicy(2);
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (Lines{"zr_pgin:home", "zr_imp:banner"}));

  // Hiding the page takes its child banner out of view too, so the next scan meets a page gone, a
  // page new, an element gone and an element new at once. The banner's end still comes last, after
  // the new page's exposure.
  home.WithHidden(true);
  AddElement(AddPage(window, "next", {0, 0, 500, 500}), "card", {0, 0, 10, 10});
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(),
            (Lines{"zr_pgout:home", "zr_pgin:next", "zr_imp:card", "zr_imp_end:banner"}));
}

TEST_F(PageTrackerTest, AnUnchangedTreeReportsNothing) {
  FakeElement& window = windows.Add("w", kScreen);
  AddElement(AddPage(window, "home", kScreen), "e", {0, 0, 10, 10});
  tracker.Rescan();
  // Drops the first scan's entry and exposure, so whatever is left after the second scan comes
  // from that scan alone.
  poster.events.clear();
  tracker.Rescan();
  EXPECT_TRUE(poster.events.empty());
}

TEST_F(PageTrackerTest, PageStepsCountEntriesAcrossWindowsAndReachThePages) {
  FakeElement& first = AddPage(windows.Add("w1", kScreen), "a", kScreen);
  FakeElement& second = AddPage(windows.Add("w2", kScreen), "b", kScreen);
  AddElement(second, "e", {0, 0, 10, 10}, "b");
  tracker.Rescan();
  ASSERT_EQ(poster.events.size(), 3u);
  // The scan writes the step into the page object, where it is read back. Comparing the two steps
  // as a set accepts either order for pages entered in the same scan.
  const int32_t stepA = first.PageStep();
  const int32_t stepB = second.PageStep();
  EXPECT_EQ(std::set<int32_t>({stepA, stepB}), (std::set<int32_t>{1, 2}));
  // The exposure carries the page's id and step.
  EXPECT_EQ(U8(poster.events[2].info.pageId), "b");
  EXPECT_EQ(poster.events[2].info.pageStep, stepB);

  // Only entries use up a step: after 1 and 2 the exit takes none, and the page's return counts as
  // a new entry with step 3.
  first.WithHidden(true);
  tracker.Rescan();
  first.WithHidden(false);
  tracker.Rescan();
  EXPECT_EQ(first.PageStep(), 3);
  EXPECT_EQ(poster.events.back().info.pageStep, 3);
  EXPECT_EQ(tracker.records().lastEnteredPage.pageStep, 3);
}

TEST_F(PageTrackerTest, PageExitCarriesItsStayAndNeedsARecordedEntry) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& page = AddPage(window, "p", kScreen).WithUniqueId("same");
  FakeElement& twin = AddPage(window, "twin", kScreen).WithUniqueId("same");
  tracker.Rescan();
  poster.events.clear();
  // The stay is the time between the scan that entered the page and the one that finds it gone, so
  // the clock has to move between them.
  clock.Advance(5000);
  page.WithHidden(true);
  twin.WithHidden(true);
  tracker.Rescan();
  // Both pages share one unique id, so only one exit is on record.
  ASSERT_EQ(poster.events.size(), 1u);
  EXPECT_EQ(poster.events[0].name, "zr_pgout");
  EXPECT_EQ(poster.events[0].info.pageStayMs, 5000);
}

TEST_F(PageTrackerTest, ChangedUniqueIdEndsAndStartsTheExposureInOneScan) {
  tracker.SetDefaultExposureEndPolicy(2);
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& item = AddElement(window, "item", {0, 0, 10, 10}).WithUniqueId("v1");
  tracker.Rescan();
  poster.events.clear();
  clock.Advance(700);
  // The object stays visible and only its unique id changes, which alone ends v1 and starts v2.
  // The start is posted although the default policy reports an exposure once, and it comes before
  // the end, as in any scan.
  item.WithUniqueId("v2");
  tracker.Rescan();
  ASSERT_EQ(poster.TakeSummary(), (Lines{"zr_imp:item", "zr_imp_end:item"}));
}

TEST_F(PageTrackerTest, ExposurePoliciesDecideWhatIsReported) {
  struct Case {
    const char* name;
    int32_t exposure;  // element's own policy; 0 takes the default
    int32_t end;
    Lines expected;  // over: shown, gone, shown, gone
    // One stay for each zr_imp_end, in order. An end without a reported start carries 0: with
    // "once with ends" the first showing posts a start and ends 400 ms later, while the second
    // posts no start, giving {400, 0}. Policy 1 never posts a start, hence {0, 0}.
    std::vector<int64_t> endStays;
  };
  const Case cases[] = {
      {"defaults: once, no end", 0, 0, {"zr_imp:e"}, {}},
      {"every time", 3, 0, {"zr_imp:e", "zr_imp:e"}, {}},
      {"never", 1, 2, {"zr_imp_end:e", "zr_imp_end:e"}, {0, 0}},
      {"once with ends", 2, 2, {"zr_imp:e", "zr_imp_end:e", "zr_imp_end:e"}, {400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPoster casePoster;
    ManualRescanTimer caseTimer;
    // A tracker for each case keeps one case's "once" exposures from silencing the next, whose
    // element has the same id. The poster and timer are declared first, so they outlive the
    // tracker that is given them.
    PageTracker caseTracker(casePoster, caseTimer, lifecycle, *Ko_GetReportWindowMgr(), process);
    RegisteredWindows scoped;
    FakeElement& element = AddElement(scoped.Add("w", kScreen), "e", {0, 0, 10, 10});
    element.WithExposurePolicy(c.exposure).WithExposureEndPolicy(c.end);
    // The second round is what tells "once" from "every time"; after a single round both would
    // have posted one zr_imp.
    for (int round = 0; round < 2; ++round) {
      element.WithHidden(false);
      caseTracker.Rescan();
      clock.Advance(400);
      element.WithHidden(true);
      caseTracker.Rescan();
    }
    // Summary leaves the events in place, because the stays are read from them below; TakeSummary
    // would clear them.
    EXPECT_EQ(casePoster.Summary(), c.expected);
    std::vector<int64_t> stays;
    for (const auto& event : casePoster.events)
      if (event.name == "zr_imp_end") stays.push_back(event.info.exposureStayMs);
    EXPECT_EQ(stays, c.endStays);
  }
}

TEST_F(PageTrackerTest, DefaultExposurePolicyAppliesToElementsWithoutOne) {
  tracker.SetDefaultExposurePolicy(1);
  AddElement(windows.Add("w", kScreen), "e", {0, 0, 10, 10});
  tracker.Rescan();
  EXPECT_TRUE(poster.events.empty());
}

TEST_F(PageTrackerTest, ElementNamingNoVisiblePageKeepsItsOwnPage) {
  FakeElement& window = windows.Add("w", kScreen);
  // No visible page has the id "elsewhere", so no page supplies an id and step, and the exposure
  // goes out with the element's own "own" and 7.
  AddElement(window, "e", {0, 0, 10, 10}, "elsewhere").WithPageId("own").SetPageStep(7);
  tracker.Rescan();
  ASSERT_EQ(poster.events.size(), 1u);
  EXPECT_EQ(poster.events[0].name, "zr_imp");
  EXPECT_EQ(U8(poster.events[0].info.pageId), "own");
  EXPECT_EQ(poster.events[0].info.pageStep, 7);
}

TEST_F(PageTrackerTest, EntriesBeforeAnyClickMakeThePreviousPageTheReferrer) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& first = AddPage(window, "first", kScreen);
  tracker.Rescan();
  EXPECT_TRUE(tracker.records().refPage.pageId.empty());
  // The second entry must take the referrer from lastEnteredPage before overwriting it; in the
  // other order refPage would read "second".
  first.WithHidden(true);
  AddPage(window, "second", kScreen);
  tracker.Rescan();
  EXPECT_EQ(U8(tracker.records().refPage.pageId), "first");
  EXPECT_EQ(U8(tracker.records().lastEnteredPage.pageId), "second");
}

TEST_F(PageTrackerTest, AfterAClickTheClickedPageStaysTheReferrer) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& home = AddPage(window, "home", kScreen);
  FakeElement& link = AddElement(home, "link", {0, 0, 10, 10}, "home");
  tracker.Rescan();
  // The click fixes the referrer, so the two entries that follow move lastEnteredPage but leave
  // refPage at "home".
  Event(7, &link);
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "home");
  EXPECT_EQ(U8(tracker.records().refPage.pageId), "home");
  EXPECT_EQ(U8(tracker.records().lastClickElement.elementId), "link");

  home.WithHidden(true);
  AddPage(window, "detail", kScreen);
  tracker.Rescan();
  AddPage(window, "third", kScreen);
  tracker.Rescan();
  EXPECT_EQ(U8(tracker.records().refPage.pageId), "home");
  EXPECT_EQ(U8(tracker.records().lastEnteredPage.pageId), "third");
}

TEST_F(PageTrackerTest, ClickCarriesItsPageAndUpdatesTheRecordsAfterPosting) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& home = AddPage(window, "home", kScreen);
  FakeElement& opener = AddElement(home, "opener", {0, 0, 10, 10}, "home").WithCreatesPage(true);
  // The page has to be scanned before the click: the lookup finds only visible pages, and this
  // entry gives home the step 1 that the creation record carries.
  tracker.Rescan();
  poster.events.clear();
  Event(7, &opener);

  ASSERT_EQ(poster.TakeSummary(), (Lines{"zr_clck:opener"}));
  EXPECT_EQ(home.PageStep(), 1);
  const ContextRecords& records = tracker.records();
  EXPECT_EQ(U8(records.creationElement.elementId), "opener");
  EXPECT_EQ(U8(records.creationElement.pageId), "home");
  EXPECT_EQ(records.creationElement.pageStep, 1);
  EXPECT_EQ(U8(records.creationPage.pageId), "home");
  EXPECT_EQ(U8(records.lastClickElement.elementId), "opener");
}

TEST_F(PageTrackerTest, CreationRecordsNeedACreatingElementOnAPageThatAllowsIt) {
  struct Case {
    const char* name;
    bool createsPage;
    bool skipAsCreator;
    // Set on the page, not on the clicked button; it blocks the creation records even when the
    // button creates a page.
    bool creation;
  };
  const Case cases[] = {
      {"creating element", true, false, true},
      {"page skips creators", true, true, false},
      {"element creates nothing", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPoster casePoster;
    ManualRescanTimer caseTimer;
    PageTracker caseTracker(casePoster, caseTimer, lifecycle, *Ko_GetReportWindowMgr(), process);
    RegisteredWindows scoped;
    FakeElement& page = AddPage(scoped.Add("w", kScreen), "home", kScreen);
    page.WithSkipAsCreator(c.skipAsCreator);
    FakeElement& button = AddElement(page, "b", {0, 0, 10, 10}, "home").WithCreatesPage(c.createsPage);
    caseTracker.Rescan();
    caseTracker.OnHostEvent(7, &button);
    EXPECT_EQ(caseTracker.records().creationElement.elementId.empty(), !c.creation);
    EXPECT_EQ(caseTracker.records().creationPage.pageId.empty(), !c.creation);
    // The last clicked element is recorded in every case, so the two flags govern the creation
    // records only.
    EXPECT_EQ(U8(caseTracker.records().lastClickElement.elementId), "b");
  }
}

TEST_F(PageTrackerTest, ClickWhosePageIsNotVisibleKeepsTheEarlierClickPage) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& home = AddPage(window, "home", kScreen);
  FakeElement& first = AddElement(home, "first", {0, 0, 10, 10}, "home");
  // The page it names is not visible, so the click is posted with the element's own page id and
  // with step 0, as none was set on it.
  FakeElement& stray = AddElement(home, "stray", {20, 0, 30, 10}, "gone").WithPageId("own");
  tracker.Rescan();
  Event(7, &first);
  poster.events.clear();
  Event(7, &stray);
  ASSERT_EQ(poster.events.size(), 1u);
  EXPECT_EQ(U8(poster.events[0].info.pageId), "own");
  EXPECT_EQ(poster.events[0].info.pageStep, 0);
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "home");
  // "gone" does not match the click page, so the element records stay.
  EXPECT_EQ(U8(tracker.records().lastClickElement.elementId), "first");
}

TEST_F(PageTrackerTest, ClickPolicyOneIsSilentAndEveryOtherReportsEachClick) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& quiet = AddElement(window, "quiet", {0, 0, 10, 10}).WithClickPolicy(1);
  FakeElement& loud = AddElement(window, "loud", {0, 0, 10, 10});
  FakeElement& own = AddElement(window, "own", {0, 0, 10, 10}).WithClickPolicy(3);
  // No scan has run, so a click is reported without its object having been found visible first.
  Event(7, &quiet);
  Event(7, &loud);
  Event(7, &loud);
  EXPECT_EQ(poster.TakeSummary(), (Lines{"zr_clck:loud", "zr_clck:loud"}));

  // The default reaches only elements without a policy of their own: "loud" falls silent, while
  // "own" keeps reporting under its policy 3.
  tracker.SetDefaultClickPolicy(1);
  Event(7, &loud);
  Event(7, &own);
  EXPECT_EQ(poster.TakeSummary(), (Lines{"zr_clck:own"}));
}

TEST_F(PageTrackerTest, ClickOnAnObjectWithoutElementIdOnlyArmsTheScan) {
  FakeElement& page = AddPage(windows.Add("w", kScreen), "home", kScreen);
  EXPECT_EQ(Event(7, &page), S_OK);
  EXPECT_TRUE(poster.events.empty());
  // Even a click that posts nothing starts the timer once, so the scan it asks for is still to
  // come.
  EXPECT_EQ(timer.starts, 1);
  EXPECT_TRUE(tracker.records().clickPage.pageId.empty());
}

TEST_F(PageTrackerTest, EnteredH5PagesAreKeptByPageId) {
  FakeElement& window = windows.Add("w", kScreen);
  FakeElement& web = AddPage(window, "web", kScreen).WithParams("is_h5_page=1");
  AddPage(window, "native", {0, 0, 10, 10}).WithParams("is_h5_page=0");
  tracker.Rescan();
  ASSERT_EQ(tracker.h5Pages().size(), 1u);
  ASSERT_NE(tracker.h5Pages().Find(u"web"), nullptr);
  EXPECT_EQ(tracker.h5Pages().Find(u"web")->element, &web);

  web.WithHidden(true);
  tracker.Rescan();
  // The H5 map is kept apart from the visible set: neither the page's exit nor clearing the set
  // removes the entry, and it goes on holding a reference to the object.
  tracker.ClearVisibleSet();
  EXPECT_EQ(tracker.h5Pages().size(), 1u);
  EXPECT_GE(web.RefCount(), 2u);
}

TEST_F(PageTrackerTest, ClearingTheSetMakesTheNextScanReportEverythingAgain) {
  FakeElement& window = windows.Add("w", kScreen);
  // Policy 3 reports every showing, so the repeated zr_imp does not depend on what the "once" rule
  // remembers.
  AddElement(AddPage(window, "home", kScreen), "e", {0, 0, 10, 10}).WithExposurePolicy(3);
  tracker.Rescan();
  // Emptied before the set is cleared, so the summary below also shows that clearing posts no
  // zr_pgout.
  poster.events.clear();
  tracker.ClearVisibleSet();
  EXPECT_TRUE(tracker.visibleSet().empty());
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (Lines{"zr_pgin:home", "zr_imp:e"}));
}

}  // namespace
}  // namespace trackingtest
