// Trees no well-behaved host builds: cycles, objects met twice, chains far
// deeper than any stack allows recursion for, endless sibling lists, failing
// and refusing objects, and hosts that call back into the reporter mid-scan.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "scripted_element.h"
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
