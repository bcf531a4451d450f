// Trees no well-behaved host builds: cycles, objects under two parents,
// chains far deeper than any stack allows recursion for, endless sibling
// lists, trees beyond the scan budget, objects that change identity, fail
// part way or refuse, and hosts that call back into the reporter mid-scan.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tracking/element_pool.h"
#include "tracking/element_snapshot.h"
#include "tracker_fixture.h"
#include "tracking/visible_tree.h"

namespace trackingtest {
namespace {

// Runs `work` on a thread with a 512 KiB stack, so that recursion once per
// tree level would overflow it.
void RunOnSmallStack(std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  auto entry = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Registers a scripted window for one test.
class ScopedWindow {
 public:
  explicit ScopedWindow(FakeElement& window) : window_(window) {
    Ko_GetReportWindowMgr()->AddWindow(&window_);
  }
  ~ScopedWindow() { Ko_GetReportWindowMgr()->RemoveWindow(&window_); }

 private:
  FakeElement& window_;
};

size_t ChildCount(IHostElement* element) {
  VisibleTree tree;
  const VisibleTreeNode* node = VisibleTreeHelper::BuildNode(element, tree);
  return node ? tree.ChildCount(*node) : 0;
}

TEST(HostileTreeTest, SiblingCyclesEndTheChildList) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& a = pool.Add();
  FakeElement& b = pool.Add();
  window.LinkFirstChild(&a);
  a.LinkNextSibling(&b);
  b.LinkNextSibling(&a);
  EXPECT_EQ(ChildCount(&window), 2u);
  b.LinkNextSibling(&b);
  EXPECT_EQ(ChildCount(&window), 2u);
  EXPECT_TRUE(pool.Balanced());
}

// Forty siblings whose list loops back to the eleventh; the twenty-first
// holds a list of its own that runs on into the siblings after it, round
// the loop, and back to itself. Each list ends at its own first repeat or
// at an ancestor: an object in a list further up is not a repeat of this
// one.
TEST(HostileTreeTest, LongListsEndAtTheirOwnFirstRepeat) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  std::vector<FakeElement*> siblings;
  for (int k = 0; k < 40; ++k) siblings.push_back(&pool.Add());
  window.LinkFirstChild(siblings[0]);
  for (int k = 0; k + 1 < 40; ++k) siblings[k]->LinkNextSibling(siblings[k + 1]);
  siblings[39]->LinkNextSibling(siblings[10]);
  FakeElement& inner = pool.Add();
  siblings[20]->LinkFirstChild(&inner);
  inner.LinkNextSibling(siblings[21]);
  {
    VisibleTree tree;
    const VisibleTreeNode* node = VisibleTreeHelper::BuildNode(&window, tree);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(tree.ChildCount(*node), 40u);
    const VisibleTreeNode& holder = tree.Child(*node, 20);
    EXPECT_EQ(holder.element, siblings[20]);
    ASSERT_EQ(tree.ChildCount(holder), 30u);
    EXPECT_EQ(tree.Child(holder, 19).element, siblings[39]);
    EXPECT_EQ(tree.Child(holder, 29).element, siblings[19]);
    EXPECT_EQ(tree.Child(*node, 39).element, siblings[39]);
  }
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, AChildThatIsItsOwnAncestorIsLeftOut) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& child = pool.Add();
  window.LinkFirstChild(&child);
  child.LinkFirstChild(&window);
  {
    VisibleTree tree;
    const VisibleTreeNode* node = VisibleTreeHelper::BuildNode(&window, tree);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(tree.ChildCount(*node), 1u);
    EXPECT_EQ(tree.ChildCount(tree.Child(*node, 0)), 0u);
  }
  child.LinkFirstChild(&child);
  EXPECT_EQ(ChildCount(&window), 1u);
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, CoverTestEndsAtALoopOfSiblings) {
  ElementPool pool;
  FakeElement& element = pool.Add();
  FakeElement& first = pool.Add();
  FakeElement& second = pool.Add();
  element.LinkNextSibling(&first);
  first.LinkNextSibling(&second);
  second.LinkNextSibling(&first);
  first.WithRect({0, 0, 10, 10});
  second.WithRect({0, 0, 10, 10});
  EXPECT_FALSE(VisibleTreeHelper::IsCoveredBySibling(&element));
  second.LinkNextSibling(&element);
  EXPECT_FALSE(VisibleTreeHelper::IsCoveredBySibling(&element));
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, EndlessSiblingListsStopAtTheScanBudget) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& first = pool.Add();
  window.LinkFirstChild(&first);
  int made = 0;
  std::function<void(FakeElement&)> grow = [&](FakeElement& element) {
    element.WithHidden(true);
    element.OnCall([&, self = &element](const std::string& getter) {
      if (getter != "GetNextSibling" || self->LinkedNextSibling()) return;
      ++made;
      self->LinkNextSibling(&pool.Add());
      grow(*self->LinkedNextSibling());
    });
  };
  grow(first);
  EXPECT_EQ(ChildCount(&window), 0u);
  EXPECT_EQ(static_cast<size_t>(made), VisibleTreeHelper::kMaxObjectsPerScan - 1);
  EXPECT_TRUE(pool.Balanced());
}

// Every level holds two objects that share the next level as their only
// child: 2^40 paths, each walked, until the budget ends the build.
TEST(HostileTreeTest, SharedChildrenThatMultiplyStopAtTheScanBudget) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement* level = &window;
  for (int depth = 0; depth < 40; ++depth) {
    FakeElement& left = pool.Add();
    FakeElement& right = pool.Add();
    left.LinkNextSibling(&right);
    level->LinkFirstChild(&left);
    if (level != &window) level->LinkedNextSibling()->LinkFirstChild(&left);
    level = &left;
  }
  {
    VisibleTree tree;
    ASSERT_NE(VisibleTreeHelper::BuildNode(&window, tree), nullptr);
    EXPECT_LE(tree.size() - 1, VisibleTreeHelper::kMaxObjectsPerScan);
    EXPECT_GT(tree.size() - 1, VisibleTreeHelper::kMaxObjectsPerScan / 2);
  }
  EXPECT_TRUE(pool.Balanced());
}

// An object whose identity alternates between two answers: the second
// repeat on the ancestor path still ends the descent.
TEST(HostileTreeTest, AnObjectThatChangesIdentityBetweenCallsStillEndsItsCycle) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& shifty = pool.Add();
  FakeElement& faceA = pool.Add();
  FakeElement& faceB = pool.Add();
  window.LinkFirstChild(&shifty);
  shifty.LinkFirstChild(&shifty);
  shifty.AnswerIdentity(&faceA);
  bool asA = true;
  shifty.OnCall([&](const std::string& getter) {
    if (getter != "GetHidden") return;
    asA = !asA;
    shifty.AnswerIdentity(asA ? &faceA : &faceB);
  });
  {
    VisibleTree tree;
    ASSERT_NE(VisibleTreeHelper::BuildNode(&window, tree), nullptr);
    EXPECT_EQ(tree.size(), 4u);  // the root, the window, shifty as A, shifty as B
  }
  EXPECT_TRUE(pool.Balanced());
  EXPECT_EQ(faceA.RefCount(), 1u);
  EXPECT_EQ(faceB.RefCount(), 1u);
}

TEST(HostileTreeTest, FailingObjectsCountAsNotShown) {
  ComPtr<FakeElement> window = FakeElement::Make("w");
  window->WithRect({0, 0, 10, 10}).FailGetters(true);
  VisibleTree tree;
  EXPECT_EQ(VisibleTreeHelper::BuildNode(window.get(), tree), nullptr);
  EXPECT_EQ(window->RefCount(), 1u);
}

class HostileScanTest : public TrackerTest {};

TEST_F(HostileScanTest, ChainDeeperThanAnyStackIsScannedAndFreedWithoutRecursion) {
  ElementPool pool;
  FakeElement& top = pool.Chain(20000, "deep");
  {
    ScopedWindow registered(top);
    RunOnSmallStack([this] { tracker.Rescan(); });
  }
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_imp:deep"}));
  EXPECT_EQ(tracker.visibleSet().size(), 20000u);
  RunOnSmallStack([this] { tracker.ClearVisibleSet(); });
  EXPECT_TRUE(pool.Balanced());
}

TEST_F(HostileScanTest, WindowRemovedAndReporterCalledBackDuringTheScan) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& page = pool.Add();
  window.LinkFirstChild(&page);
  page.WithPageId("pg");
  long refsWhileRemoved = 0;
  bool calledBack = false;
  page.OnCall([&](const std::string& getter) {
    if (getter != "GetRect" || calledBack) return;
    calledBack = true;
    Ko_GetReportWindowMgr()->RemoveWindow(&window);
    refsWhileRemoved = window.RefCount();
    tracker.Rescan();
    tracker.ClearVisibleSet();
    Event(10, &window);
  });
  Ko_GetReportWindowMgr()->AddWindow(&window);
  tracker.Rescan();

  EXPECT_GE(refsWhileRemoved, 2);
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgin:pg"}));
  EXPECT_EQ(tracker.visibleSet().size(), 2u);
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// An element's snapshot puts a third page in place of the page after its
// own, and asks for a scan of its own (refused inside a scan). The walk
// asks for a page's next sibling once the page's subtree is done, so it
// finds the list as the element left it: the third page enters, the second
// never does. No reference is lost or kept.
TEST_F(HostileScanTest, ATreeChangedFromASnapshotGetterBeforeTheWalkGetsThere) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& first = pool.Add();
  FakeElement& inner = pool.Add();
  FakeElement& second = pool.Add();
  FakeElement& third = pool.Add();
  window.WithRect({0, 0, 1000, 1000});
  window.LinkFirstChild(&first);
  first.LinkNextSibling(&second);
  first.LinkFirstChild(&inner);
  first.WithPageId("p1").WithRect({0, 0, 100, 100});
  inner.WithElementId("e").WithRect({10, 10, 20, 20});
  second.WithPageId("p2").WithRect({200, 0, 300, 100});
  third.WithPageId("p3").WithRect({400, 0, 500, 100});
  bool changed = false;
  inner.OnCall([&](const std::string& getter) {
    if (getter != "GetName" || changed) return;
    changed = true;
    first.LinkNextSibling(&third);
    tracker.Rescan();
  });
  {
    ScopedWindow registered(window);
    tracker.Rescan();
    ASSERT_TRUE(changed);
    std::vector<std::string> entered = poster.TakeSummary();
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"zr_imp:e", "zr_pgin:p1", "zr_pgin:p3"}));
    tracker.Rescan();
    EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{}));
  }
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// The shared element lies inside its second parent only. Walked under its
// first parent alone it would never be exposed.
TEST_F(HostileScanTest, AnObjectUnderTwoParentsIsWalkedUnderEach) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& left = pool.Add();
  FakeElement& right = pool.Add();
  FakeElement& shared = pool.Add();
  window.WithRect({0, 0, 1000, 1000});
  window.LinkFirstChild(&left);
  left.LinkNextSibling(&right);
  left.WithRect({0, 0, 100, 100});
  right.WithRect({500, 0, 600, 100});
  left.LinkFirstChild(&shared);
  right.LinkFirstChild(&shared);
  shared.WithElementId("shared");
  shared.WithRect({510, 10, 520, 20});
  {
    ScopedWindow registered(window);
    tracker.Rescan();
    EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_imp:shared"}));
    EXPECT_EQ(tracker.visibleSet().size(), 4u);
    // Visible under the first parent only now: still one object, still seen.
    shared.WithRect({10, 10, 20, 20});
    tracker.Rescan();
    EXPECT_TRUE(poster.TakeSummary().empty());
    EXPECT_NE(tracker.visibleSet().Find(reinterpret_cast<uintptr_t>(&shared)), nullptr);
  }
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// A window whose child list runs past the budget: what the scan did not
// reach keeps its last state, what it reached and found hidden has left.
TEST_F(HostileScanTest, AScanCutShortAtTheBudgetReportsOnlyWhatItReached) {
  tracker.SetDefaultExposureEndPolicy(2);
  ElementPool pool;
  FakeElement& window = pool.Add();
  window.WithRect({0, 0, 1000, 1000});
  // Pages side by side, so none covers another.
  auto addPage = [&pool](const char* pageId, const char* elementId, LONG left) -> FakeElement& {
    FakeElement& page = pool.Add();
    page.WithPageId(pageId);
    page.WithRect({left, 0, left + 100, 100});
    page.LinkFirstChild(&pool.Add());
    page.LinkedFirstChild()->WithElementId(elementId).WithRect({left + 10, 10, left + 20, 20});
    return page;
  };
  FakeElement& first = addPage("p1", "e1", 0);
  FakeElement& leaving = addPage("p2", "e2", 200);
  FakeElement& last = addPage("p3", "e3", 400);
  window.LinkFirstChild(&first);
  first.LinkNextSibling(&leaving);
  leaving.LinkNextSibling(&last);
  auto registered = std::make_unique<ScopedWindow>(window);
  tracker.Rescan();
  // Within each kind, events follow the objects' addresses.
  std::vector<std::string> firstScan = poster.TakeSummary();
  std::sort(firstScan.begin(), firstScan.end());
  EXPECT_EQ(firstScan, (std::vector<std::string>{"zr_imp:e1", "zr_imp:e2", "zr_imp:e3",
                                                  "zr_pgin:p1", "zr_pgin:p2", "zr_pgin:p3"}));

  // Hidden fillers between `leaving` and `last` spend the whole budget.
  FakeElement* filler = &leaving;
  for (size_t n = 0; n < VisibleTreeHelper::kMaxObjectsPerScan; ++n) {
    filler->LinkNextSibling(&pool.Add());
    filler = filler->LinkedNextSibling();
    filler->WithHidden(true);
  }
  filler->LinkNextSibling(&last);
  leaving.WithHidden(true);
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgout:p2", "zr_imp_end:e2"}));
  for (const FakeElement* kept : {&first, first.LinkedFirstChild(), &last, last.LinkedFirstChild()}) {
    EXPECT_NE(tracker.visibleSet().Find(reinterpret_cast<uintptr_t>(kept)), nullptr);
    EXPECT_EQ(kept->RefCount(), 2u);  // the pool's and the set's
  }
  EXPECT_EQ(leaving.RefCount(), 1u);

  leaving.LinkNextSibling(&last);
  tracker.Rescan();
  EXPECT_TRUE(poster.TakeSummary().empty());
  last.WithHidden(true);
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgout:p3", "zr_imp_end:e3"}));
  registered.reset();
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// Every object's getters start failing after the same number of answers,
// for every such number up to a whole scan: each scan ends, and clearing
// the set gives every reference back.
TEST_F(HostileScanTest, GettersThatFailPartWayEndTheScanCleanly) {
  for (long answers = 0; answers <= 40; ++answers) {
    SCOPED_TRACE(answers);
    ElementPool pool;
    FakeElement& window = pool.Add();
    FakeElement& page = pool.Add();
    FakeElement& element = pool.Add();
    window.LinkFirstChild(&page);
    page.WithPageId("pg");
    page.LinkFirstChild(&element);
    element.WithElementId("e");
    element.WithRect({10, 10, 20, 20});
    for (FakeElement* object : {&window, &page, &element}) object->FailGettersAfter(answers);
    {
      ScopedWindow registered(window);
      tracker.Rescan();
      for (FakeElement* object : {&window, &page, &element}) object->FailGettersAfter(-1);
      tracker.Rescan();
    }
    tracker.Rescan();
    tracker.ClearVisibleSet();
    EXPECT_TRUE(pool.Balanced());
  }
}

// A wide list of elements: the cover tests take the list the build read,
// with the places it read, so each element is asked for its next sibling,
// its rectangle and its stacking value once per scan, not once per element
// before it.
TEST_F(HostileScanTest, AWideListCostsEachSiblingAFixedNumberOfCalls) {
  FakeElement& window = windows.Add("w", {0, 0, 3000, 10});
  std::vector<FakeElement*> elements;
  for (LONG n = 0; n < 3000; ++n)
    elements.push_back(&AddElement(window, "e" + std::to_string(n), {n, 0, n + 1, 10}));
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary().size(), 3000u);
  for (FakeElement* element : {elements.front(), elements[1500], elements.back()}) {
    EXPECT_EQ(element->Calls("GetNextSibling"), 1);
    EXPECT_EQ(element->Calls("GetRect"), 1);
    EXPECT_EQ(element->Calls("GetStackOrder"), 1);
  }
}

// Siblings a, b, c whose list loops back to a, which contains c: read from
// c, a is a later sibling, so c is covered, as a walk from c alone finds.
TEST_F(HostileScanTest, ALoopingListIsJudgedAsAWalkFromEachElementFindsIt) {
  ElementPool pool;
  FakeElement& window = pool.Add();
  FakeElement& a = pool.Add();
  FakeElement& b = pool.Add();
  FakeElement& c = pool.Add();
  window.WithRect({0, 0, 1000, 1000});
  window.LinkFirstChild(&a);
  a.LinkNextSibling(&b);
  b.LinkNextSibling(&c);
  c.LinkNextSibling(&a);
  a.WithRect({0, 0, 100, 100});
  b.WithRect({200, 0, 300, 100});
  c.WithRect({10, 10, 20, 20});
  a.WithElementId("a");
  b.WithElementId("b");
  c.WithElementId("c");
  EXPECT_TRUE(VisibleTreeHelper::IsCoveredBySibling(&c));
  {
    ScopedWindow registered(window);
    tracker.Rescan();
  }
  std::vector<std::string> seen = poster.TakeSummary();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"zr_imp:a", "zr_imp:b"}));
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

TEST_F(HostileScanTest, RefusingAndNullObjectsAreHandledAsNoElement) {
  ComPtr<FakeElement> refusing = FakeElement::Make("r");
  refusing->WithElementId("e").RefuseHostElement(true);
  for (LONG kind = -1; kind <= 11; ++kind) {
    EXPECT_EQ(Event(kind, refusing.get()), S_OK);
    EXPECT_EQ(Event(kind, nullptr), S_OK);
  }
  EXPECT_TRUE(NoWindowRegistered());
  EXPECT_TRUE(poster.events.empty());
  EXPECT_EQ(refusing->RefCount(), 1u);
}

}  // namespace
}  // namespace trackingtest
