// Visibility rules of a scan: hidden objects dropped at build, overlap with
// each ancestor, cover by later siblings, empty windows, objects wholly left
// of x = 0, and the comparison of two sets.
#include "tracking/visible_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tracker_fixture.h"
#include "tracking/element_snapshot.h"

namespace trackingtest {
namespace {

using VisibleTreeHelper::AncestorBounds;

// The ids (element id, else page id) of the objects a scan finds visible.
std::set<std::string> VisibleIds() {
  // The tree and the set sit in one VisibleScan because the set's entries point at nodes held by
  // the tree, so the tree must live as long as the entries are read.
  VisibleScan scan;
  VisibleTreeHelper::BuildTree(Ko_GetReportWindowMgr(), scan.tree);
  // Bound before CollectVisible fills the set; being a reference, it sees the entries added
  // afterwards.
  const VisibleSet& set = scan.set;
  VisibleTreeHelper::CollectVisible(scan.tree, scan.set);
  std::set<std::string> ids;
  for (const VisibleEntry& entry : set) {
    // An entry carries its own kind and identity beside the node pointer, and both must agree with
    // what the node itself gives.
    EXPECT_EQ(entry.kind, KindOf(*entry.node));
    EXPECT_EQ(entry.identity, entry.node->identity);
    const ElementInfo& info = entry.node->info();
    const std::u16string& id = info.elementId.empty() ? info.pageId : info.elementId;
    // An object with neither id adds nothing here, so an empty result does not mean that the
    // scan's set is empty. Equal ids also merge into one.
    if (!id.empty()) ids.insert(U8(id));
  }
  return ids;
}

class VisibleTreeTest : public ::testing::Test {
 protected:
  // The window manager is shared by the whole process. A window left behind by another test would
  // become one more child of the root and upset the counts, so the test body does not run in that
  // case.
  void SetUp() override { ASSERT_TRUE(NoWindowRegistered()); }
  RegisteredWindows windows;
};

// The hidden window stands in the middle on purpose: it gets no node and leaves no gap, so w3
// moves up from the third place to child index 1.
TEST_F(VisibleTreeTest, RootHoldsTheWindowsInManagerOrder) {
  windows.Add("w1", {0, 0, 10, 10});
  windows.Add("w2", {0, 0, 10, 10}).WithHidden(true);
  windows.Add("w3", {0, 0, 10, 10});
  VisibleTree tree;
  VisibleTreeHelper::BuildTree(Ko_GetReportWindowMgr(), tree);
  const VisibleTreeNode& root = tree.root();
  EXPECT_EQ(U8(root.info().name), "root");
  // The root is a node of the tree only and stands for no host object, so code that walks up from
  // a window must expect a null element here.
  EXPECT_EQ(root.element, nullptr);
  ASSERT_EQ(tree.ChildCount(root), 2u);
  EXPECT_EQ(U8(tree.Child(root, 0).info().name), "w1");
  EXPECT_EQ(U8(tree.Child(root, 1).info().name), "w3");
  // Parents are held as node indexes, and the root is index 0.
  EXPECT_EQ(tree.Child(root, 1).parent, 0u);
}

TEST_F(VisibleTreeTest, HiddenObjectsDropTheirSubtreeWhileBuilding) {
  FakeElement& window = windows.Add("w", {0, 0, 100, 100});
  FakeElement& hidden = AddPage(window, "hidden", {0, 0, 50, 50}).WithHidden(true);
  // This element has an id and a sound rectangle, so only its hidden parent can keep it out of the
  // result.
  FakeElement& inner = AddElement(hidden, "inner", {0, 0, 10, 10});
  AddPage(window, "invisible", {0, 0, 50, 50}).WithVisible(false);
  AddPage(window, "shown", {0, 0, 50, 50});

  EXPECT_EQ(VisibleIds(), (std::set<std::string>{"shown"}));
  // Leaving "inner" out of the result would not be enough: neither getter may have been called on
  // it, which shows that the build stops at the hidden parent instead of filtering its children
  // later.
  EXPECT_EQ(inner.Calls("GetHidden"), 0);
  EXPECT_EQ(inner.Calls("GetElementId"), 0);
}

// The element id on "e" marks "e" itself and then each node above it: box, w and the root. "plain"
// has no id and nothing below it, so it stays at 0 although it is a sibling of a marked node.
TEST_F(VisibleTreeTest, MarksObjectsWithIdsAndTheirAncestorsOnly) {
  FakeElement& window = windows.Add("w", {0, 0, 100, 100});
  FakeElement& box = window.AddChild("box", {0, 0, 50, 50});
  AddElement(box, "e", {0, 0, 10, 10});
  window.AddChild("plain", {0, 0, 10, 10});
  VisibleTree tree;
  VisibleTreeHelper::BuildTree(Ko_GetReportWindowMgr(), tree);
  const VisibleTreeNode& root = tree.root();
  const VisibleTreeNode& top = tree.Child(root, 0);
  ASSERT_EQ(tree.ChildCount(top), 2u);
  EXPECT_EQ(root.marked, 1);
  EXPECT_EQ(top.marked, 1);
  EXPECT_EQ(tree.Child(top, 0).marked, 1);
  EXPECT_EQ(tree.Child(tree.Child(top, 0), 0).marked, 1);
  EXPECT_EQ(tree.Child(top, 1).marked, 0);
}

// A 0 by 0 rectangle would fail the overlap test, yet neither object carries an id, so neither is
// marked and both are kept. The expected 2 are the window and its child; the root is not counted.
TEST_F(VisibleTreeTest, UnmarkedObjectsAreNeverPrunedButStillCollected) {
  FakeElement& window = windows.Add("w", {0, 0, 0, 0});
  window.AddChild("empty", {0, 0, 0, 0});
  VisibleScan scan;
  VisibleTreeHelper::BuildTree(Ko_GetReportWindowMgr(), scan.tree);
  VisibleTreeHelper::CollectVisible(scan.tree, scan.set);
  EXPECT_EQ(scan.set.size(), 2u);
}

// Overlap needs a shared area, not just a shared edge: an element ending at x = 50 does not
// overlap a parent starting at x = 50. The parent "p" has no id of its own and still limits what
// is visible inside it.
TEST_F(VisibleTreeTest, ElementMustOverlapParentAndGrandparent) {
  struct Case {
    const char* name;
    RECT element;
    bool visible;
  };
  // Grandparent (0,0)-(100,100), parent (50,0)-(200,100).
  const Case cases[] = {
      {"overlaps both", {60, 10, 70, 20}, true},
      {"outside the parent only", {10, 10, 40, 20}, false},
      {"outside the grandparent only", {150, 10, 160, 20}, false},
      {"touches the parent's edge only", {40, 10, 50, 20}, false},
      {"zero height", {60, 10, 70, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one case only, so its window is removed before the next case adds another.
    RegisteredWindows scoped;
    FakeElement& window = scoped.Add("w", {0, 0, 1000, 1000});
    FakeElement& grandparent = AddPage(window, "gp", {0, 0, 100, 100});
    FakeElement& parent = grandparent.AddChild("p", {50, 0, 200, 100});
    AddElement(parent, "e", c.element);
    // Asks only about "e", since the page "gp" has an id too and can be in the same set.
    EXPECT_EQ(VisibleIds().count("e"), c.visible ? 1u : 0u);
  }
}

TEST(AncestorBoundsTest, OverlapIsTestedWithEachAncestorSeparately) {
  // The two ancestors do not meet, yet the rectangle overlaps each of them.
  AncestorBounds bounds;
  bounds.Add({0, 0, 10, 10});
  bounds.Add({20, 0, 30, 10});
  // From x = 5 to 25 the rectangle shares 5 to 10 with the first ancestor and 20 to 25 with the
  // second. Narrowing the ancestors to one common rectangle would leave nothing and wrongly give
  // false, so the bounds must be kept apart.
  EXPECT_TRUE(VisibleTreeHelper::IsInsideAncestors({5, 0, 25, 10}, bounds));
  // The right edge 20 only touches the second ancestor's left edge; in the next check the left
  // edge 10 only touches the first one's right edge. Failing one ancestor is enough.
  EXPECT_FALSE(VisibleTreeHelper::IsInsideAncestors({5, 0, 20, 10}, bounds));
  EXPECT_FALSE(VisibleTreeHelper::IsInsideAncestors({10, 0, 25, 10}, bounds));
  // With no ancestors there is nothing to overlap, so the answer depends on the rectangle alone: 1
  // by 1 passes, and zero width fails.
  EXPECT_TRUE(VisibleTreeHelper::IsInsideAncestors({1, 1, 2, 2}, AncestorBounds()));
  EXPECT_FALSE(VisibleTreeHelper::IsInsideAncestors({1, 1, 1, 2}, AncestorBounds()));

  AncestorBounds withEmpty;
  withEmpty.Add({0, 0, 100, 100});
  // Zero width at x = 50. The tested rectangle surrounds it, but the shared part runs from 50 to
  // 50 and is empty, so an empty ancestor rejects whatever lies inside it.
  withEmpty.Add({50, 50, 50, 100});
  EXPECT_FALSE(VisibleTreeHelper::IsInsideAncestors({0, 0, 100, 100}, withEmpty));
}

// The width here is INT32_MAX - INT32_MIN = 4294967295, which does not fit a signed 32-bit value.
// The overlap test must therefore not depend on a 32-bit signed width. The second rectangle has
// left greater than right and counts as empty.
TEST(AncestorBoundsTest, ExtremeCoordinatesDoNotOverflow) {
  AncestorBounds bounds;
  bounds.Add({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_TRUE(VisibleTreeHelper::IsInsideAncestors({INT32_MIN, 0, INT32_MAX, 1}, bounds));
  EXPECT_FALSE(VisibleTreeHelper::IsInsideAncestors({INT32_MAX, 0, INT32_MIN, 1}, bounds));
}

// A sibling hides an object only if it comes later in the list, is not hidden, contains the whole
// rectangle and has a stacking value no higher than the object's. Against the page's 5, values 5
// and 1 hide it while 6 does not. Each row that stays visible breaks one of these conditions.
TEST_F(VisibleTreeTest, OnlyAWholeCoverByALaterSiblingNotStackedAboveHides) {
  struct Case {
    const char* name;
    bool siblingFirst;
    RECT siblingRect;
    LONG siblingOrder;
    bool siblingHidden;
    bool visible;
  };
  // The element is (10,10)-(20,20) with stacking value 5.
  const Case cases[] = {
      {"later, same stacking, contains", false, {0, 0, 30, 30}, 5, false, false},
      {"later, lower stacking, equal rectangle", false, {10, 10, 20, 20}, 1, false, false},
      {"later, higher stacking", false, {0, 0, 30, 30}, 6, false, true},
      {"later, partial cover", false, {0, 0, 15, 30}, 0, false, true},
      {"later, hidden", false, {0, 0, 30, 30}, 0, true, true},
      {"earlier, contains", true, {0, 0, 30, 30}, 0, false, true},
  };
  // Each case twice: with a list that ends, answered from the tree, and with
  // one whose last child leads back to itself, answered by walking the
  // host's list.
  for (const Case& c : cases) {
    for (const bool loops : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (loops ? ", looping list" : ""));
      RegisteredWindows scoped;
      FakeElement& window = scoped.Add("w", {0, 0, 100, 100});
      // The cover has no id and so is never marked, but it must still count as a cover. Objects
      // without ids cannot simply be left out of the sibling check.
      ComPtr<FakeElement> sibling = FakeElement::Make("cover");
      sibling->WithRect(c.siblingRect).WithStackOrder(c.siblingOrder).WithHidden(c.siblingHidden);
      if (c.siblingFirst) window.AppendChild(sibling);
      FakeElement& page = AddPage(window, "pg", {10, 10, 20, 20}).WithStackOrder(5);
      // Has the same rectangle as its page and no sibling of its own. It can only disappear
      // because the page above it is covered, so the second count below checks that a covered
      // object takes its subtree with it.
      AddElement(page, "inner", {10, 10, 20, 20});
      if (!c.siblingFirst) window.AppendChild(sibling);
      FakeElement& last = c.siblingFirst ? page : *sibling;
      // The last child now names itself as its next sibling, so the list never reaches an end and
      // a walk that waits for a null link would not return.
      if (loops) last.LinkNextSibling(&last);
      const std::set<std::string> ids = VisibleIds();
      EXPECT_EQ(ids.count("pg"), c.visible ? 1u : 0u);
      EXPECT_EQ(ids.count("inner"), c.visible ? 1u : 0u);
      if (loops) last.LinkNextSibling(nullptr);
    }
  }
}

// Split at x = 15, the two siblings together cover the element's 10 to 20, but neither contains it
// alone. Covers are tested one at a time and are not joined.
TEST_F(VisibleTreeTest, TwoPartialCoversTogetherDoNotHide) {
  FakeElement& window = windows.Add("w", {0, 0, 100, 100});
  AddElement(window, "e", {10, 10, 20, 20});
  window.AddChild("left", {0, 0, 15, 30});
  window.AddChild("right", {15, 0, 30, 30});
  EXPECT_EQ(VisibleIds(), (std::set<std::string>{"e"}));
}

// The three rectangles have zero width, zero height and a left edge beyond the right one. The page
// and the element have sound rectangles of their own, so it is the window around them that removes
// them.
TEST_F(VisibleTreeTest, EmptyWindowHidesEverythingInside) {
  for (RECT empty : {RECT{10, 0, 10, 100}, RECT{0, 50, 100, 50}, RECT{20, 0, 10, 100}}) {
    RegisteredWindows scoped;
    FakeElement& window = scoped.Add("w", empty);
    AddElement(AddPage(window, "pg", {0, 0, 100, 100}), "e", {0, 0, 10, 10});
    EXPECT_TRUE(VisibleIds().empty());
  }
}

// The limit is a right edge below 0, not at 0: "off" ends at -1 and goes with all its contents,
// while "edge" and "kept" end exactly at 0 and stay.
TEST_F(VisibleTreeTest, ObjectsWhollyLeftOfZeroAreLeftOutWithTheirSubtree) {
  FakeElement& offscreen = windows.Add("off", {-100, 0, -1, 100});
  AddElement(AddPage(offscreen, "gone", {-100, 0, -1, 100}), "gone-e", {-50, 0, -40, 10});
  FakeElement& edge = windows.Add("edge", {-100, 0, 0, 100});
  AddPage(edge, "kept", {-50, 0, 0, 100});
  EXPECT_EQ(VisibleIds(), (std::set<std::string>{"kept"}));
}

TEST_F(VisibleTreeTest, NodesHoldTheirHostObjects) {
  // The local pointer holds one reference throughout, so a count of 2 means that a node holds the
  // other.
  ComPtr<FakeElement> window = FakeElement::Make("w");
  window->WithRect({0, 0, 10, 10});
  {
    VisibleTree tree;
    ASSERT_NE(VisibleTreeHelper::BuildNode(window.get(), tree), nullptr);
    EXPECT_EQ(window->RefCount(), 2u);
    tree.Clear();
    EXPECT_EQ(window->RefCount(), 1u);
    ASSERT_NE(VisibleTreeHelper::BuildNode(window.get(), tree), nullptr);
    // Building from null returns null and also empties the tree first: the reference taken by the
    // call before is given back, and the count falls from 2 to 1.
    EXPECT_EQ(VisibleTreeHelper::BuildNode(nullptr, tree), nullptr);
    EXPECT_EQ(window->RefCount(), 1u);
    // Leaves a node in the tree on purpose, so that the last check covers the release done when
    // the tree is destroyed without Clear.
    ASSERT_NE(VisibleTreeHelper::BuildNode(window.get(), tree), nullptr);
  }
  EXPECT_EQ(window->RefCount(), 1u);
}

// A node's view is its record: before the record is made (the snapshot
// then takes the attached page) and after, and a record made after the
// attachment holds it too. A node without a unique id is known by its
// identity's text.
TEST(VisibleTreeNodeTest, ViewAndRecordAgreeBeforeAndAfterTheRecordIsMade) {
  ComPtr<FakeElement> page = FakeElement::Make("p");
  page->WithPageId("page_home");
  ComPtr<FakeElement> named = FakeElement::Make("e");
  named->WithElementId("card").WithUniqueId("u1").WithParams("pgid=page_home&pos=1").WithExposurePolicy(3);
  ComPtr<FakeElement> anonymous = FakeElement::Make("a");
  anonymous->WithElementId("card2").WithUniqueId(std::nullopt);
  for (FakeElement* element : {named.get(), anonymous.get()}) {
    for (const bool recordFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << (element == named.get() ? "named" : "anonymous")
                                      << (recordFirst ? ", record first" : ""));
      VisibleTree tree;
      auto add = [&tree](FakeElement* object) -> VisibleTreeNode& {
        // This reference is for the node to keep; the tree gives it back when it is cleared or
        // destroyed.
        object->AddRef();
        VisibleTreeNode& node = tree.Append(object, HostIdentity(object), kNoNode);
        tree.ReadSnapshot(node);
        return node;
      };
      VisibleTreeNode& pageNode = add(page.get());
      // Written to the node's record only and not to the host object, so a step of 9 on the other
      // node can only have come from this node.
      pageNode.info().pageStep = 9;
      // pageNode is still used after this second Append, so adding a node must not move the nodes
      // already in the tree.
      VisibleTreeNode& node = add(element);
      std::u16string identityText;
      EXPECT_EQ(ToElementInfo(node.View(identityText)), MakeElementInfo(element));
      // Called only for its effect of making the record, so that AttachPage meets a node that
      // already has one. In the other round the record is first made by the last check.
      if (recordFirst) (void)node.info();
      node.AttachPage(pageNode, tree);
      ElementInfo expected = MakeElementInfo(element);
      expected.pageId = u"page_home";
      expected.pageStep = 9;
      EXPECT_EQ(ToElementInfo(node.View(identityText)), expected);
      EXPECT_EQ(node.UniqueIdText(identityText), expected.uniqueId);
      EXPECT_EQ(node.info(), expected);
    }
  }
}

// Nodes built by hand: an identity and the ids the comparison reads.
VisibleTreeNode* Node(VisibleTree& tree, uintptr_t identity, const char16_t* elementId,
                      const char16_t* pageId, const char16_t* uniqueId) {
  // The node has no host object and no parent, and its texts are stored in the tree. The tree must
  // therefore outlive the sets and the diff that point at its nodes.
  VisibleTreeNode& node = tree.Append(nullptr, identity, kNoNode);
  node.elementId = tree.StoreText(elementId);
  node.pageId = tree.StoreText(pageId);
  node.uniqueId = tree.StoreText(uniqueId);
  return &node;
}

// Keeps the order of the list, so the checks below test the order of the changes as well as their
// presence.
std::vector<uintptr_t> Identities(const VisibleNodeList& nodes) {
  std::vector<uintptr_t> identities;
  for (const auto& node : nodes) identities.push_back(node->identity);
  return identities;
}

TEST(DiffVisibleSetsTest, SortsChangesIntoFourLists) {
  VisibleTree tree;
  VisibleSet oldSet, newSet;
  auto add = [&tree](VisibleSet& set, uintptr_t identity, const char16_t* elementId,
                     const char16_t* pageId, const char16_t* uniqueId) {
    set.Put(Node(tree, identity, elementId, pageId, uniqueId));
  };
  // Added first although it has the highest identity: elementsNew must still come out as 6, 9, in
  // ascending identity. It has both ids and is listed as an element only.
  add(newSet, 9, u"e9", u"p9", u"a");     // element new
  add(oldSet, 1, u"e1", u"", u"a");       // element gone
  add(oldSet, 2, u"", u"p2", u"a");       // page gone
  add(oldSet, 3, u"e3", u"p3", u"a");     // both ids: element gone
  add(oldSet, 4, u"", u"", u"a");         // no id: ignored
  add(oldSet, 5, u"e5", u"", u"a");       // stays
  add(newSet, 5, u"e5", u"", u"a");
  // Same identity with another unique id counts as two different objects, so 6 appears both among
  // the gone and among the new elements.
  add(oldSet, 6, u"e6", u"", u"old");     // unique id changed
  add(newSet, 6, u"e6", u"", u"new");
  // Only the page id differs here. Identity and unique id decide whether an object stayed, so 7 is
  // in none of the lists.
  add(oldSet, 7, u"", u"p7", u"a");       // stays with other properties
  add(newSet, 7, u"", u"p7-renamed", u"a");
  add(newSet, 8, u"", u"p8", u"a");       // page new

  const VisibleSetDiff diff = DiffVisibleSets(oldSet, newSet);
  EXPECT_EQ(Identities(diff.elementsGone), (std::vector<uintptr_t>{1, 3, 6}));
  EXPECT_EQ(Identities(diff.pagesGone), (std::vector<uintptr_t>{2}));
  EXPECT_EQ(Identities(diff.elementsNew), (std::vector<uintptr_t>{6, 9}));
  EXPECT_EQ(Identities(diff.pagesNew), (std::vector<uintptr_t>{8}));
  // Both nodes have identity 6, so the identities alone cannot tell them apart. The unique ids
  // show that the gone list points at the old set's node and the new list at the new set's.
  EXPECT_EQ(U8(diff.elementsGone[2]->info().uniqueId), "old");
  EXPECT_EQ(U8(diff.elementsNew[0]->info().uniqueId), "new");
}

}  // namespace
}  // namespace trackingtest
