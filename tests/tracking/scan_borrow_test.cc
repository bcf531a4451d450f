// A scan borrows the last tree's references and compares unique ids as
// its build meets each object again. Over trees of every shape a scan
// handles (covered siblings, objects outside their parents or left of the
// screen, hidden and unmarked subtrees, stacking values), a scan that
// borrows yields the set a fresh build and walk yield, leaves the same
// nodes visible, and makes the same host calls on each object.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "fakehost/fake_element.h"
#include "tallyhawk/tallyhawk.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace trackingtest {
namespace {

using fakehost::ComPtr;
using fakehost::FakeElement;

const char* const kGetters[] = {
    "QueryInterface", "GetFirstChild",     "GetNextSibling",       "GetRect",
    "GetHidden",      "GetVisible",        "GetStackOrder",        "GetElementId",
    "GetPageId",      "GetName",           "GetParams",            "GetUniqueId",
    "GetPageStep",    "GetClickPolicy",    "GetExposurePolicy",    "GetExposureEndPolicy",
    "GetCreatesPage", "GetSkipAsCreator",  "GetWindowId"};

// A random window: children inside, across or outside their parent, some
// left of x = 0, some copying a sibling's rectangle (so one covers the
// other), some hidden, some carrying ids.
class RandomWindow {
 public:
  explicit RandomWindow(unsigned seed) : random_(seed) {
    window_ = FakeElement::Make("w");
    window_->WithRect({0, 0, 1000, 1000});
    all_.push_back(window_.get());
    Fill(*window_, 0);
    Ko_GetReportWindowMgr()->AddWindow(window_.get());
  }
  ~RandomWindow() { Ko_GetReportWindowMgr()->RemoveWindow(window_.get()); }
  RandomWindow(const RandomWindow&) = delete;
  RandomWindow& operator=(const RandomWindow&) = delete;

  // Every object's calls so far, by getter.
  std::vector<std::map<std::string, int>> Calls() const {
    std::vector<std::map<std::string, int>> calls;
    for (const FakeElement* element : all_) {
      std::map<std::string, int>& own = calls.emplace_back();
      for (const char* getter : kGetters) own[getter] = element->Calls(getter);
    }
    return calls;
  }

 private:
  int Roll(int sides) { return static_cast<int>(random_() % static_cast<unsigned>(sides)); }

  void Fill(FakeElement& parent, int depth) {
    if (depth == 4) return;
    const RECT area = parent.Rect();
    const int children = Roll(5);
    RECT last{0, 0, 0, 0};
    for (int n = 0; n < children; ++n) {
      const LONG width = area.right - area.left;
      const LONG left = area.left - width / 4 + Roll(static_cast<int>(width) + 1);
      RECT rect{left, area.top + Roll(20), left + 1 + Roll(static_cast<int>(width) / 2 + 1),
                area.bottom - Roll(20)};
      if (Roll(8) == 0) rect = RECT{-300, rect.top, -100, rect.bottom};
      if (n > 0 && Roll(4) == 0) rect = last;
      last = rect;
      const std::string name = "n" + std::to_string(all_.size());
      FakeElement& child = parent.AddChild(name, rect);
      all_.push_back(&child);
      child.WithStackOrder(Roll(3)).WithHidden(Roll(10) == 0);
      if (Roll(3) == 0) child.WithElementId("e" + name).WithUniqueId("u" + name);
      if (Roll(10) == 0) child.WithPageId("p" + name);
      Fill(child, depth + 1);
    }
  }

  std::mt19937 random_;
  ComPtr<FakeElement> window_;
  std::vector<FakeElement*> all_;
};

std::vector<std::pair<uintptr_t, VisibleKind>> Entries(const VisibleSet& set) {
  std::vector<std::pair<uintptr_t, VisibleKind>> entries;
  for (const VisibleEntry& entry : set) entries.emplace_back(entry.identity, entry.kind);
  return entries;
}

std::vector<int> VisibleFlags(const VisibleTree& tree) {
  std::vector<int> flags;
  for (size_t index = 0; index < tree.size(); ++index)
    flags.push_back(tree.node(static_cast<uint32_t>(index)).visible);
  return flags;
}

// The difference of two call counts, object by object.
std::vector<std::map<std::string, int>> Since(const std::vector<std::map<std::string, int>>& before,
                                              const std::vector<std::map<std::string, int>>& after) {
  std::vector<std::map<std::string, int>> made = after;
  for (size_t at = 0; at < made.size(); ++at)
    for (auto& [getter, count] : made[at]) count -= before[at].at(getter);
  return made;
}

TEST(ScanBorrowTest, AScanThatBorrowsDecidesAsAFreshBuildAndWalk) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    RandomWindow window(seed);

    const auto start = window.Calls();
    VisibleScan after;
    ScanScratch afterScratch;
    VisibleTreeHelper::BuildTree(Ko_GetReportWindowMgr(), after.tree, afterScratch);
    VisibleTreeHelper::CollectVisible(after.tree, after.set, afterScratch);
    const auto afterCalls = Since(start, window.Calls());

    // A whole scan: first with nothing to borrow from, then borrowing from
    // that scan's tree.
    ScanScratch scratch;
    VisibleScan none;
    VisibleScan first;
    VisibleScan second;
    auto mark = window.Calls();
    VisibleTreeHelper::Scan(Ko_GetReportWindowMgr(), none, first, scratch);
    EXPECT_EQ(Since(mark, window.Calls()), afterCalls);
    mark = window.Calls();
    VisibleTreeHelper::Scan(Ko_GetReportWindowMgr(), first, second, scratch);
    EXPECT_EQ(Since(mark, window.Calls()), afterCalls);
    for (const VisibleScan* scan : {&first, &second}) {
      EXPECT_EQ(Entries(scan->set), Entries(after.set));
      EXPECT_EQ(VisibleFlags(scan->tree), VisibleFlags(after.tree));
    }
    // Nothing changed, so the comparison finds nothing, in both directions.
    const VisibleSetDiff diff = DiffVisibleSets(first.set, second.set);
    for (const VisibleNodeList* list :
         {&diff.pagesGone, &diff.elementsGone, &diff.pagesNew, &diff.elementsNew})
      EXPECT_TRUE(list->empty());
    first.Clear();
  }
}

}  // namespace
}  // namespace trackingtest
