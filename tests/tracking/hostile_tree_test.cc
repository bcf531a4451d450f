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

#include "scripted_element.h"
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
  explicit ScopedWindow(ScriptedElement& window) : window_(window) {
    Ko_GetReportWindowMgr()->AddWindow(&window_);
  }
  ~ScopedWindow() { Ko_GetReportWindowMgr()->RemoveWindow(&window_); }

 private:
  ScriptedElement& window_;
};

size_t ChildCount(IHostElement* element) {
  VisibleTree tree;
  const VisibleTreeNode* node = VisibleTreeHelper::BuildNode(element, tree);
  return node ? tree.ChildCount(*node) : 0;
}

TEST(HostileTreeTest, SiblingCyclesEndTheChildList) {
  ElementPool pool;
  ScriptedElement& window = pool.Add();
  ScriptedElement& a = pool.Add();
  ScriptedElement& b = pool.Add();
  window.firstChild = &a;
  a.nextSibling = &b;
  b.nextSibling = &a;
  EXPECT_EQ(ChildCount(&window), 2u);
  b.nextSibling = &b;
  EXPECT_EQ(ChildCount(&window), 2u);
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, AChildThatIsItsOwnAncestorIsLeftOut) {
  ElementPool pool;
  ScriptedElement& window = pool.Add();
  ScriptedElement& child = pool.Add();
  window.firstChild = &child;
  child.firstChild = &window;
  {
    VisibleTree tree;
    const VisibleTreeNode* node = VisibleTreeHelper::BuildNode(&window, tree);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(tree.ChildCount(*node), 1u);
    EXPECT_EQ(tree.ChildCount(tree.Child(*node, 0)), 0u);
  }
  child.firstChild = &child;
  EXPECT_EQ(ChildCount(&window), 1u);
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, CoverTestEndsAtALoopOfSiblings) {
  ElementPool pool;
  ScriptedElement& element = pool.Add();
  ScriptedElement& first = pool.Add();
  ScriptedElement& second = pool.Add();
  element.nextSibling = &first;
  first.nextSibling = &second;
  second.nextSibling = &first;
  first.rect = second.rect = {0, 0, 10, 10};
  EXPECT_FALSE(VisibleTreeHelper::IsCoveredBySibling(&element));
  second.nextSibling = &element;
  EXPECT_FALSE(VisibleTreeHelper::IsCoveredBySibling(&element));
  EXPECT_TRUE(pool.Balanced());
}

TEST(HostileTreeTest, EndlessSiblingListsStopAtTheScanBudget) {
  ElementPool pool;
  ScriptedElement& window = pool.Add();
  ScriptedElement& first = pool.Add();
  window.firstChild = &first;
  int made = 0;
  std::function<void(ScriptedElement&)> grow = [&](ScriptedElement& element) {
    element.hidden = 1;
    element.onCall = [&, self = &element](const std::string& getter) {
      if (getter != "GetNextSibling" || self->nextSibling) return;
      ++made;
      self->nextSibling = &pool.Add();
      grow(*self->nextSibling);
    };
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
  ScriptedElement& window = pool.Add();
  ScriptedElement* level = &window;
  for (int depth = 0; depth < 40; ++depth) {
    ScriptedElement& left = pool.Add();
    ScriptedElement& right = pool.Add();
    left.nextSibling = &right;
    level->firstChild = &left;
    if (level != &window) level->nextSibling->firstChild = &left;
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
  ScriptedElement& window = pool.Add();
  ScriptedElement& shifty = pool.Add();
  ScriptedElement& faceA = pool.Add();
  ScriptedElement& faceB = pool.Add();
  window.firstChild = &shifty;
  shifty.firstChild = &shifty;
  shifty.identity = &faceA;
  shifty.onCall = [&](const std::string& getter) {
    if (getter == "GetHidden") shifty.identity = shifty.identity == &faceA ? &faceB : &faceA;
  };
  {
    VisibleTree tree;
    ASSERT_NE(VisibleTreeHelper::BuildNode(&window, tree), nullptr);
    EXPECT_EQ(tree.size(), 4u);  // the root, the window, shifty as A, shifty as B
  }
  EXPECT_TRUE(pool.Balanced());
  EXPECT_EQ(faceA.refs, 1);
  EXPECT_EQ(faceB.refs, 1);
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
  ScriptedElement& top = pool.Chain(20000, u"deep");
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
  ScriptedElement& window = pool.Add();
  ScriptedElement& page = pool.Add();
  window.firstChild = &page;
  page.pageId = u"pg";
  long refsWhileRemoved = 0;
  bool calledBack = false;
  page.onCall = [&](const std::string& getter) {
    if (getter != "GetRect" || calledBack) return;
    calledBack = true;
    Ko_GetReportWindowMgr()->RemoveWindow(&window);
    refsWhileRemoved = window.refs;
    tracker.Rescan();
    tracker.ClearVisibleSet();
    Event(10, &window);
  };
  Ko_GetReportWindowMgr()->AddWindow(&window);
  tracker.Rescan();

  EXPECT_GE(refsWhileRemoved, 2);
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgin:pg"}));
  EXPECT_EQ(tracker.visibleSet().size(), 2u);
  tracker.ClearVisibleSet();
  EXPECT_TRUE(pool.Balanced());
}

// The shared element lies inside its second parent only. Walked under its
// first parent alone it would never be exposed.
TEST_F(HostileScanTest, AnObjectUnderTwoParentsIsWalkedUnderEach) {
  ElementPool pool;
  ScriptedElement& window = pool.Add();
  ScriptedElement& left = pool.Add();
  ScriptedElement& right = pool.Add();
  ScriptedElement& shared = pool.Add();
  window.rect = {0, 0, 1000, 1000};
  window.firstChild = &left;
  left.nextSibling = &right;
  left.rect = {0, 0, 100, 100};
  right.rect = {500, 0, 600, 100};
  left.firstChild = &shared;
  right.firstChild = &shared;
  shared.elementId = u"shared";
  shared.rect = {510, 10, 520, 20};
  {
    ScopedWindow registered(window);
    tracker.Rescan();
    EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_imp:shared"}));
    EXPECT_EQ(tracker.visibleSet().size(), 4u);
    // Visible under the first parent only now: still one object, still seen.
    shared.rect = {10, 10, 20, 20};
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
  ScriptedElement& window = pool.Add();
  window.rect = {0, 0, 1000, 1000};
  // Pages side by side, so none covers another.
  auto addPage = [&pool](const char16_t* pageId, const char16_t* elementId,
                         LONG left) -> ScriptedElement& {
    ScriptedElement& page = pool.Add();
    page.pageId = pageId;
    page.rect = {left, 0, left + 100, 100};
    page.firstChild = &pool.Add();
    page.firstChild->elementId = elementId;
    page.firstChild->rect = {left + 10, 10, left + 20, 20};
    return page;
  };
  ScriptedElement& first = addPage(u"p1", u"e1", 0);
  ScriptedElement& leaving = addPage(u"p2", u"e2", 200);
  ScriptedElement& last = addPage(u"p3", u"e3", 400);
  window.firstChild = &first;
  first.nextSibling = &leaving;
  leaving.nextSibling = &last;
  auto registered = std::make_unique<ScopedWindow>(window);
  tracker.Rescan();
  // Within each kind, events follow the objects' addresses.
  std::vector<std::string> firstScan = poster.TakeSummary();
  std::sort(firstScan.begin(), firstScan.end());
  EXPECT_EQ(firstScan, (std::vector<std::string>{"zr_imp:e1", "zr_imp:e2", "zr_imp:e3",
                                                  "zr_pgin:p1", "zr_pgin:p2", "zr_pgin:p3"}));

  // Hidden fillers between `leaving` and `last` spend the whole budget.
  ScriptedElement* filler = &leaving;
  for (size_t n = 0; n < VisibleTreeHelper::kMaxObjectsPerScan; ++n) {
    filler->nextSibling = &pool.Add();
    filler = filler->nextSibling;
    filler->hidden = 1;
  }
  filler->nextSibling = &last;
  leaving.hidden = 1;
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgout:p2", "zr_imp_end:e2"}));
  for (const ScriptedElement* kept : {&first, first.firstChild, &last, last.firstChild})
    EXPECT_NE(tracker.visibleSet().Find(reinterpret_cast<uintptr_t>(kept)), nullptr);

  leaving.nextSibling = &last;
  tracker.Rescan();
  EXPECT_TRUE(poster.TakeSummary().empty());
  last.hidden = 1;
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
    ScriptedElement& window = pool.Add();
    ScriptedElement& page = pool.Add();
    ScriptedElement& element = pool.Add();
    window.firstChild = &page;
    page.pageId = u"pg";
    page.firstChild = &element;
    element.elementId = u"e";
    element.rect = {10, 10, 20, 20};
    for (ScriptedElement* object : {&window, &page, &element}) object->answersLeft = answers;
    {
      ScopedWindow registered(window);
      tracker.Rescan();
      for (ScriptedElement* object : {&window, &page, &element}) object->answersLeft = -1;
      tracker.Rescan();
    }
    tracker.Rescan();
    tracker.ClearVisibleSet();
    EXPECT_TRUE(pool.Balanced());
  }
}

// A wide list of elements: the cover tests share their reads of the later
// siblings, so each element is asked for its next sibling twice per scan
// (listing and cover tests), not once per element before it.
TEST_F(HostileScanTest, AWideListCostsEachSiblingAFixedNumberOfCalls) {
  FakeElement& window = windows.Add("w", {0, 0, 3000, 10});
  std::vector<FakeElement*> elements;
  for (LONG n = 0; n < 3000; ++n)
    elements.push_back(&AddElement(window, "e" + std::to_string(n), {n, 0, n + 1, 10}));
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary().size(), 3000u);
  for (FakeElement* element : {elements.front(), elements[1500], elements.back()}) {
    EXPECT_LE(element->Calls("GetNextSibling"), 2);
    EXPECT_LE(element->Calls("GetRect"), 3);
    EXPECT_LE(element->Calls("GetStackOrder"), 1);
  }
}

// Siblings a, b, c whose list loops back to a, which contains c: read from
// c, a is a later sibling, so c is covered, as a walk from c alone finds.
TEST_F(HostileScanTest, ALoopingListIsJudgedAsAWalkFromEachElementFindsIt) {
  ElementPool pool;
  ScriptedElement& window = pool.Add();
  ScriptedElement& a = pool.Add();
  ScriptedElement& b = pool.Add();
  ScriptedElement& c = pool.Add();
  window.rect = {0, 0, 1000, 1000};
  window.firstChild = &a;
  a.nextSibling = &b;
  b.nextSibling = &c;
  c.nextSibling = &a;
  a.rect = {0, 0, 100, 100};
  b.rect = {200, 0, 300, 100};
  c.rect = {10, 10, 20, 20};
  a.elementId = u"a";
  b.elementId = u"b";
  c.elementId = u"c";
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
