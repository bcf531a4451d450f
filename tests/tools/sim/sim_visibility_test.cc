// The simulator's picture of a scan: each row builds a small UI and checks
// the verdict of one object and whether the verdict is its own or inherited.
#include <gtest/gtest.h>

#include "sim/scene_layout.h"
#include "sim/visibility.h"
#include "sim_test_support.h"

namespace sim {
namespace {

// Each UI gets the window w unless it declares its own.
struct Row {
  // Printed with each failed check, because all rows of a table run inside one test.
  const char* what;
  // Object declarations, one per line, with the parent named by in=; ExpectRow receives this text
  // with a window line in front if it has none.
  const char* ui;
  const char* target;
  Verdict verdict;
  // False when the verdict comes from an ancestor, as for an element that is itself visible inside
  // a hidden parent.
  bool own;
};

// The line break at the end matters: a row's text is appended directly after it.
constexpr char kWindow[] = "window w rect=0,0,100,100\n";

// Rectangles read left, top, right, bottom, and an overlap needs a positive size: an element
// starting at x = 100 shares only an edge with a window ending there, so it is outside. Between
// siblings, a lower stack number is nearer the front, and with equal stacks the later one covers.
// The off-left row lies within both its parent (-60 to 50) and its window (-100 to 100), so only
// its right edge of -10 decides.
const Row kRows[] = {
    {"inside its parent", "element e in=w eid=a rect=10,10,20,20", "e", Verdict::kCollected, true},
    {"overlaps parent and grandparent separately",
     "box p in=w rect=50,0,200,100\nelement e in=p eid=a rect=90,0,160,10", "e",
     Verdict::kCollected, true},
    {"outside its parent", "element e in=w eid=a rect=120,10,130,20", "e", Verdict::kOutside, true},
    {"touching the edge only", "element e in=w eid=a rect=100,10,130,20", "e", Verdict::kOutside,
     true},
    {"zero height", "element e in=w eid=a rect=10,10,20,10", "e", Verdict::kOutside, true},
    {"unmarked objects are never pruned", "box e in=w rect=120,10,130,20", "e",
     Verdict::kCollected, true},
    {"covered by a later sibling with a lower stack",
     "element e in=w eid=a rect=10,10,20,20 stack=2\nbox c in=w rect=0,0,50,50 stack=1", "e",
     Verdict::kCovered, true},
    {"a later sibling with a higher stack does not cover",
     "element e in=w eid=a rect=10,10,20,20 stack=1\nbox c in=w rect=0,0,50,50 stack=2", "e",
     Verdict::kCollected, true},
    {"an earlier sibling does not cover",
     "box c in=w rect=0,0,50,50\nelement e in=w eid=a rect=10,10,20,20", "e",
     Verdict::kCollected, true},
    {"partial cover does not hide",
     "element e in=w eid=a rect=10,10,20,20\nbox c in=w rect=15,0,50,50", "e",
     Verdict::kCollected, true},
    {"a hidden sibling does not cover",
     "element e in=w eid=a rect=10,10,20,20\nbox c in=w rect=0,0,50,50 hidden=1", "e",
     Verdict::kCollected, true},
    {"hidden", "element e in=w eid=a rect=10,10,20,20 visible=0", "e", Verdict::kHidden, true},
    {"inside a hidden parent",
     "box p in=w rect=0,0,50,50 hidden=1\nelement e in=p eid=a rect=10,10,20,20", "e",
     Verdict::kHidden, false},
    {"a child of a covered object",
     "box p in=w rect=10,10,20,20\nelement e in=p eid=a rect=10,10,20,20\n"
     "box c in=w rect=0,0,50,50",
     "e", Verdict::kCovered, false},
    {"wholly left of x = 0",
     "window v rect=-100,0,100,100\nbox p in=v rect=-60,0,50,50\n"
     "element e in=p eid=a rect=-50,10,-10,20",
     "e", Verdict::kOffLeft, true},
};

// The whole 32-bit range: widths and overlaps of these do not fit in 32
// bits, so each row would overflow if computed in the rectangle's type.
constexpr char kFullWindow[] =
    "window w rect=-2147483648,-2147483648,2147483647,2147483647\n";

// Wrapped 32-bit arithmetic would give plausible wrong answers here. The inside-out row has width
// -2147483648 - 2147483647, which wraps to 1 and would pass as a real width. The row with its
// parent at the other end has overlap -2147483548 - 2147483547, which wraps to 201 and would pass
// as a real overlap.
const Row kExtremeRows[] = {
    {"spanning the whole range", "element e in=w eid=a rect=-2147483648,-2147483648,2147483647,2147483647",
     "e", Verdict::kCollected, true},
    {"in the far corner", "element e in=w eid=a rect=2147483646,2147483646,2147483647,2147483647",
     "e", Verdict::kCollected, true},
    {"in the near corner, wholly left of x = 0",
     "element e in=w eid=a rect=-2147483648,-2147483648,-2147483647,-2147483647", "e",
     Verdict::kOffLeft, true},
    {"turned inside out", "element e in=w eid=a rect=2147483647,0,-2147483648,10", "e",
     Verdict::kOutside, true},
    {"at one end, its parent at the other",
     "box p in=w rect=2147483547,0,2147483647,100\n"
     "element e in=p eid=a rect=-2147483648,0,-2147483548,10",
     "e", Verdict::kOutside, true},
    {"covered by a sibling spanning the range",
     "element e in=w eid=a rect=-2147483648,0,2147483647,10 stack=1\n"
     "box c in=w rect=-2147483648,-2147483648,2147483647,2147483647 stack=0",
     "e", Verdict::kCovered, true},
};

// Builds `ui` and checks the row's target against the row.
void ExpectRow(const Row& row, const std::string& ui) {
  UiModel model(nullptr);
  simtest::BuildUi(ui, &model);
  const auto views = simtest::Classify(model);
  const NodeView* view = simtest::FindView(views, row.target);
  // A failed ASSERT leaves only this helper, so a missing target is not dereferenced and the
  // caller's loop still runs the remaining rows.
  ASSERT_NE(view, nullptr) << row.what;
  // Comparing names makes a failure readable, and the std::string on one side makes it a
  // comparison of text, not of pointers.
  EXPECT_EQ(VerdictName(view->verdict), std::string(VerdictName(row.verdict))) << row.what;
  EXPECT_EQ(view->ownVerdict, row.own) << row.what;
}

TEST(SimVisibilityTest, VerdictPerRule) {
  for (const auto& row : kRows) {
    const std::string ui = row.ui;
    // rfind with position 0 can match only at the start, so this asks whether the row begins with
    // its own window. The off-left row does, and gets no window w.
    ExpectRow(row, ui.rfind("window", 0) == 0 ? ui : kWindow + ui);
  }
}

TEST(SimVisibilityTest, RectanglesAtTheEndsOfTheRange) {
  for (const auto& row : kExtremeRows) ExpectRow(row, kFullWindow + std::string(row.ui));
}

TEST(SimVisibilityTest, ScrollStopsAtTheEndsOfTheRange) {
  UiModel model(nullptr);
  // The element starts 100 units short of the right end and 100 units short of the top end of the
  // range, so a scroll by 1000 passes both.
  simtest::BuildUi(std::string(kFullWindow) +
                       "box g in=w rect=0,0,100,100\n"
                       "element e in=g eid=a rect=2147483547,-2147483548,2147483647,-2147483448",
                   &model);
  model.Scroll("g", 1000, -1000);
  const RECT moved = model.Find("e")->Rect();
  // Each edge stops at the limit on its own: left would be 2147484547 and right 2147484647, so
  // both end at 2147483647 and the element loses its width. Top and bottom meet at the lower limit
  // in the same way.
  EXPECT_EQ(moved.left, 2147483647);
  EXPECT_EQ(moved.right, 2147483647);
  EXPECT_EQ(moved.top, -2147483648);
  EXPECT_EQ(moved.bottom, -2147483648);
}

TEST(SimVisibilityTest, DeepTreesAreClassifiedAndPaintedWithoutRecursion) {
  // Deep enough to overflow the stack of a walk that recurses per level.
  constexpr int kDepth = 12000;
  std::string ui = kWindow;
  // A single chain: b0 sits in w, and every later box sits in the one before it.
  for (int i = 0; i < kDepth; ++i)
    ui += "box b" + std::to_string(i) + " in=" + (i ? "b" + std::to_string(i - 1) : "w") +
          " rect=0,0,100,100\n";
  // The innermost box ends at x = 100 and this element starts at 200, so a verdict of outside
  // proves that the walk reached the bottom.
  ui += "element e in=b" + std::to_string(kDepth - 1) + " eid=a rect=200,0,300,10\n";
  UiModel model(nullptr);
  simtest::BuildUi(ui, &model);
  const auto views = simtest::Classify(model);
  // The window, 12000 boxes and the element make 12002 views. With the window at depth 0 and b0 at
  // depth 1, the element is at depth 12001.
  ASSERT_EQ(views.size(), kDepth + 2u);
  EXPECT_EQ(views.back().depth, kDepth + 1);
  EXPECT_EQ(views.back().verdict, Verdict::kOutside);
  // PaintOrder yields indexes into views, and the deepest object, which is the last view, must be
  // painted last.
  EXPECT_EQ(PaintOrder(views).back(), views.size() - 1);
}

// The window has no eid, but the element's id inside it marks it too, so it can be pruned for its
// zero width. The element then takes over that verdict and has none of its own.
TEST(SimVisibilityTest, ZeroWidthWindowPrunesEverythingInside) {
  UiModel model(nullptr);
  simtest::BuildUi("window w rect=0,0,0,100\nelement e in=w eid=a rect=0,0,10,10", &model);
  const auto views = simtest::Classify(model);
  EXPECT_EQ(simtest::FindView(views, "w")->verdict, Verdict::kOutside);
  EXPECT_EQ(simtest::FindView(views, "e")->verdict, Verdict::kOutside);
  EXPECT_FALSE(simtest::FindView(views, "e")->ownVerdict);
}

TEST(SimVisibilityTest, HiddenIdsMarkNothing) {
  // The parent's only id is hidden, so the parent is unmarked and kept even
  // though it lies outside the window.
  UiModel model(nullptr);
  simtest::BuildUi(std::string(kWindow) +
                       "box p in=w rect=200,0,300,50\nelement e in=p eid=a rect=200,0,210,10 "
                       "hidden=1",
                   &model);
  // The temporary list lives until the end of the full expression, so the pointer found in it may
  // be used here but must not be kept.
  EXPECT_EQ(simtest::FindView(simtest::Classify(model), "p")->verdict, Verdict::kCollected);
}

// Box r starts below the window, at 150 to 200. Scrolling g by -100 brings it to 50 to 100 and the
// element from 160 to 60, while g, the scrolled container, keeps its own place.
TEST(SimVisibilityTest, ScrollMovesDescendantsOnly) {
  UiModel model(nullptr);
  simtest::BuildUi(std::string(kWindow) +
                       "box g in=w rect=0,0,100,100\nbox r in=g rect=0,150,100,200\n"
                       "element e in=r eid=a rect=10,160,20,170",
                   &model);
  EXPECT_EQ(simtest::FindView(simtest::Classify(model), "e")->verdict, Verdict::kOutside);
  model.Scroll("g", 0, -100);
  EXPECT_EQ(model.Find("g")->Rect().top, 0);
  EXPECT_EQ(model.Find("e")->Rect().top, 60);
  EXPECT_EQ(simtest::FindView(simtest::Classify(model), "e")->verdict, Verdict::kCollected);
}

}  // namespace
}  // namespace sim
