// The references a scan holds on host objects: the last tree lends each
// object's reference to the new tree when both hold it at the same place,
// so the object goes from two of our references to one while the build has
// it at hand; an object that left is still released only when the scan
// ends; and a scan that fails part way or a host that calls back from
// Release leaves every count right.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tracking/element_pool.h"
#include "tracker_fixture.h"

namespace trackingtest {
namespace {

// A window holding the page `page`, which holds the element `element`, and
// after the page a hidden object `tail`. The page's GetFirstChild comes
// once the window and the page have been examined and before the element
// is listed: a point inside the build to look at the counts from.
// The window is registered while this lives, so the manager holds a
// reference to it too.
struct SmallWindow {
  explicit SmallWindow(ElementPool& pool)
      : window(pool.Add()), page(pool.Add()), element(pool.Add()), tail(pool.Add()) {
    window.WithRect({0, 0, 1000, 1000});
    window.LinkFirstChild(&page);
    page.WithPageId("pg").WithRect({0, 0, 100, 100});
    page.LinkNextSibling(&tail);
    page.LinkFirstChild(&element);
    element.WithElementId("e").WithRect({10, 10, 20, 20});
    tail.WithHidden(true).WithRect({200, 0, 300, 100});
    Ko_GetReportWindowMgr()->AddWindow(&window);
  }
  ~SmallWindow() { Ko_GetReportWindowMgr()->RemoveWindow(&window); }
  SmallWindow(const SmallWindow&) = delete;
  SmallWindow& operator=(const SmallWindow&) = delete;

  FakeElement& window;
  FakeElement& page;
  FakeElement& element;
  FakeElement& tail;
};

// The counts of the window, the page and the element.
std::vector<ULONG> Counts(const SmallWindow& tiles) {
  return {tiles.window.RefCount(), tiles.page.RefCount(), tiles.element.RefCount()};
}

class ScanReferencesTest : public TrackerTest {};

// Between scans every visible object holds the pool's reference and the
// set's. Inside a steady scan, the objects the build has met hold those
// two, not three; the ones it has not met yet still hold the last tree's.
TEST_F(ScanReferencesTest, ASteadyScanHoldsOneReferenceToEachObjectItHasMet) {
  ElementPool pool;
  auto tiles = std::make_unique<SmallWindow>(pool);
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgin:pg", "zr_imp:e"}));
  const std::vector<ULONG> between{3u, 2u, 2u};  // the window's includes the manager's
  EXPECT_EQ(Counts(*tiles), between);

  std::optional<std::vector<ULONG>> seen;
  tiles->page.OnCall([&](const std::string& getter) {
    if (getter == "GetFirstChild" && !seen) seen = Counts(*tiles);
  });
  tracker.Rescan();
  ASSERT_TRUE(seen.has_value());
  // The window and the page were examined: one reference of ours each.
  // The element was not listed yet: the last tree's.
  EXPECT_EQ(*seen, between);
  EXPECT_TRUE(poster.TakeSummary().empty());
  EXPECT_EQ(tracker.visibleSet().size(), 3u);
  EXPECT_EQ(Counts(*tiles), between);
  tiles.reset();
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// An object that left is released after the scan has reported it, as
// before: its page-out and exposure end are posted while it is alive.
TEST_F(ScanReferencesTest, AnObjectThatLeftIsReleasedOnlyAfterItsEventsArePosted) {
  tracker.SetDefaultExposureEndPolicy(2);
  ElementPool pool;
  auto tiles = std::make_unique<SmallWindow>(pool);
  tracker.Rescan();
  poster.TakeSummary();

  tiles->page.WithHidden(true);
  std::vector<std::pair<ULONG, size_t>> pageReleases;  // references left, events posted by then
  tiles->page.OnRelease([&](ULONG left) { pageReleases.emplace_back(left, poster.events.size()); });
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgout:pg", "zr_imp_end:e"}));
  ASSERT_FALSE(pageReleases.empty());
  EXPECT_EQ(pageReleases.back(), std::make_pair(ULONG{1}, size_t{2}));
  EXPECT_EQ(Counts(*tiles), (std::vector<ULONG>{3u, 1u, 1u}));
  tiles->page.OnRelease(nullptr);
  tiles.reset();
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// A Release inside the scan calls back into the reporter: a nested scan and
// clearing are refused, the set it reads is the last one, and the counts
// come out right.
TEST_F(ScanReferencesTest, AReleaseThatCallsBackIntoTheReporterInsideAScan) {
  ElementPool pool;
  auto tiles = std::make_unique<SmallWindow>(pool);
  tracker.Rescan();
  poster.TakeSummary();

  std::vector<size_t> setSizes;
  tiles->page.OnRelease([&](ULONG) {
    setSizes.push_back(tracker.visibleSet().size());
    tracker.Rescan();
    tracker.ClearVisibleSet();
    Event(10, &tiles->window);
  });
  tracker.Rescan();
  tracker.Rescan();
  tiles->page.OnRelease(nullptr);
  ASSERT_FALSE(setSizes.empty());
  for (const size_t size : setSizes) EXPECT_EQ(size, 3u);
  EXPECT_TRUE(poster.TakeSummary().empty());
  EXPECT_EQ(tracker.visibleSet().size(), 3u);
  EXPECT_EQ(Counts(*tiles), (std::vector<ULONG>{3u, 2u, 2u}));
  tiles.reset();
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// A poster that throws from its first post while `failing` is set.
class FailingPoster final : public EventPoster {
 public:
  void PostEvent(const std::optional<std::u16string>& name, const ElementView& info) override {
    if (failing) throw std::runtime_error("post failed");
    recorded.PostEvent(name, info);
  }
  bool failing = false;
  RecordingPoster recorded;
};

// A scan that fails after its build has borrowed the last tree's references
// leaves the last set whole and every count right; the next scan reports
// what the failed one could not.
TEST(ScanReferencesFailureTest, AScanThatFailsPartWayLeavesTheLastTreeWhole) {
  ASSERT_TRUE(NoWindowRegistered());
  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
  FailingPoster poster;
  ManualRescanTimer timer;
  HostProviders providers;
  tracking::ProcessState process;
  AppLifecycle lifecycle{poster, providers, process, [] {}};
  ElementPool pool;
  {
    PageTracker tracker{poster, timer, lifecycle, *Ko_GetReportWindowMgr(), process};
    auto window = std::make_unique<SmallWindow>(pool);
    SmallWindow& tiles = *window;
    tracker.Rescan();
    EXPECT_EQ(poster.recorded.TakeSummary(), (std::vector<std::string>{"zr_pgin:pg", "zr_imp:e"}));

    FakeElement& second = pool.Add();
    second.WithPageId("pg2").WithRect({400, 0, 500, 100});
    tiles.tail.LinkNextSibling(&second);
    poster.failing = true;
    EXPECT_THROW(tracker.Rescan(), std::runtime_error);
    EXPECT_EQ(tracker.visibleSet().size(), 3u);
    // The pool's, the last tree's, the failed scan's (and the manager's).
    EXPECT_EQ(Counts(tiles), (std::vector<ULONG>{4u, 3u, 3u}));

    poster.failing = false;
    tracker.Rescan();
    EXPECT_EQ(poster.recorded.TakeSummary(), (std::vector<std::string>{"zr_pgin:pg2"}));
    EXPECT_EQ(Counts(tiles), (std::vector<ULONG>{3u, 2u, 2u}));
    EXPECT_EQ(second.RefCount(), 2u);
    window.reset();
    tracker.ClearVisibleSet();
    EXPECT_TRUE(pool.Balanced());
  }
  EXPECT_TRUE(pool.Balanced());
}

}  // namespace
}  // namespace trackingtest
