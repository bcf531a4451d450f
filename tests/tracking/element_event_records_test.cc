// What a host element event does to the page context records, through
// PageTracker's operations: the click page, the trigger's element pairs and
// the referring page; and the snapshot every post shares until one of the
// five posted records changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/packed_pairs.h"
#include "tracker_fixture.h"

namespace trackingtest {
namespace {

PackedPairs Pairs(std::vector<std::pair<std::string_view, std::string_view>> pairs) {
  PackedPairs::Builder builder;
  for (const auto& [key, value] : pairs) builder.Add(key, value);
  return builder.Pack();
}

ElementInfo OnPage(const std::string& pageId) {
  ElementInfo subject;
  subject.paramMap = Pairs({{"pgid", pageId}});
  return subject;
}

class ElementEventRecordsTest : public TrackerTest {
 protected:
  // Side by side, all visible: "a" then "b" entered, the H5 page "web" last.
  void SetUp() override {
    TrackerTest::SetUp();
    FakeElement& window = windows.Add("w", kScreen);
    AddPage(window, "a", {0, 0, 100, 100});
    tracker.Rescan();
    AddPage(window, "b", {100, 0, 200, 100});
    tracker.Rescan();
    AddPage(window, "web", {200, 0, 300, 100}).WithParams("is_h5_page=1");
    tracker.Rescan();
  }
};

TEST_F(ElementEventRecordsTest, ClickPageIsTheSubjectsVisiblePageElseTheLastEntered) {
  struct Case {
    const char* name;
    ElementInfo subject;
    const char* clickPage;
  };
  const Case cases[] = {
      {"visible page", OnPage("a"), "a"},
      {"page not visible", OnPage("gone"), "web"},
      {"no page named", ElementInfo{}, "web"},
  };
  for (const Case& c : cases) {
    tracker.OnElementEvent(c.subject);
    EXPECT_EQ(U8(tracker.records().clickPage.pageId), c.clickPage) << c.name;
  }
}

TEST_F(ElementEventRecordsTest, TriggerWithEidGivesItsPairsAndTheCreationH5PageAsReferrer) {
  const PackedPairs trigger = Pairs({{"eid", "play"}, {"pgid", "web"}});
  tracker.OnTriggerSource(trigger);
  const ContextRecords& records = tracker.records();
  EXPECT_EQ(U8(records.lastClickElement.elementId), "play");
  EXPECT_EQ(U8(records.creationElement.elementId), "play");
  EXPECT_TRUE(records.lastClickElement.paramMap == trigger);
  EXPECT_EQ(U8(records.refPage.pageId), "web");
  EXPECT_EQ(U8(records.creationPage.pageId), "web");
}

// Without "eid" the pairs still move, but the referring page stays.
TEST_F(ElementEventRecordsTest, TriggerWithoutEidKeepsTheReferringPage) {
  const std::u16string referrer = tracker.records().refPage.pageId;
  const PackedPairs trigger = Pairs({{"pgid", "web"}});
  tracker.OnTriggerSource(trigger);
  EXPECT_TRUE(tracker.records().creationElement.paramMap == trigger);
  EXPECT_TRUE(tracker.records().creationElement.elementId.empty());
  EXPECT_EQ(tracker.records().refPage.pageId, referrer);
  EXPECT_TRUE(tracker.records().creationPage.pageId.empty());
}

// A play click looks the page up among the visible objects, so a page that
// is not an H5 page can become the referrer.
TEST_F(ElementEventRecordsTest, PlayClickTakesItsReferrerFromTheVisiblePages) {
  tracker.OnTriggerPlayClick(Pairs({{"eid", "tile"}, {"pgid", "a"}}));
  EXPECT_EQ(U8(tracker.records().lastClickElement.elementId), "tile");
  EXPECT_EQ(U8(tracker.records().refPage.pageId), "a");
  tracker.OnTriggerSource(Pairs({{"eid", "tile"}, {"pgid", "b"}}));
  EXPECT_EQ(U8(tracker.records().refPage.pageId), "a");  // "b" is no H5 page
}

TEST_F(ElementEventRecordsTest, SnapshotIsSharedUntilAPostedRecordChanges) {
  tracker.OnElementEvent(OnPage("a"));
  const std::shared_ptr<const ContextSnapshot> first = tracker.Snapshot();
  tracker.OnElementEvent(OnPage("a"));
  const PackedPairs trigger = Pairs({{"eid", "play"}, {"pgid", "web"}});
  tracker.OnTriggerSource(trigger);
  const std::shared_ptr<const ContextSnapshot> second = tracker.Snapshot();
  EXPECT_NE(first, second);
  EXPECT_EQ(U8(second->clickPage.pageId), "a");
  EXPECT_EQ(U8(second->lastClickElement.elementId), "play");
  EXPECT_EQ(U8(second->refPage.pageId), "web");

  // The same page and the same trigger again change nothing.
  tracker.OnElementEvent(OnPage("a"));
  tracker.OnTriggerSource(trigger);
  tracker.Rescan();
  EXPECT_EQ(tracker.Snapshot(), second);

  tracker.OnElementEvent(OnPage("b"));
  const std::shared_ptr<const ContextSnapshot> third = tracker.Snapshot();
  EXPECT_NE(third, second);
  EXPECT_EQ(U8(third->clickPage.pageId), "b");
  EXPECT_EQ(U8(second->clickPage.pageId), "a");  // a taken snapshot never changes
}

// Events from one page skip comparing the records while nothing has
// changed; a scan in between must still bring the page's new record, and
// the last entered page when no page is named.
TEST_F(ElementEventRecordsTest, ClickPageFollowsItsSourceAcrossScans) {
  FakeElement& window = windows.Add("w2", kScreen);
  FakeElement& page = AddPage(window, "d", {0, 100, 100, 200});
  tracker.Rescan();
  tracker.OnElementEvent(OnPage("d"));
  const int32_t firstStep = tracker.records().clickPage.pageStep;
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "d");

  page.WithHidden(true);
  tracker.Rescan();
  page.WithHidden(false);
  tracker.Rescan();
  tracker.OnElementEvent(OnPage("d"));
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "d");
  EXPECT_GT(tracker.records().clickPage.pageStep, firstStep);

  tracker.OnElementEvent(ElementInfo{});
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "d");
  AddPage(window, "e", {100, 100, 200, 200});
  tracker.Rescan();
  tracker.OnElementEvent(ElementInfo{});
  EXPECT_EQ(U8(tracker.records().clickPage.pageId), "e");
}

}  // namespace
}  // namespace trackingtest
