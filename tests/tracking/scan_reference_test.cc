// The scan against the rules written out plainly: random small host graphs
// (links that loop, children shared between parents, hidden and invisible
// objects, rectangles that cover or leave their ancestors, stacking values)
// built and collected by the module and by a recursive reference that lists
// each child list whole, walks the host's list for every cover test and
// takes every rectangle from the host. Both must find the same objects as
// the same kinds.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "tracking/element_pool.h"
#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace trackingtest {
namespace {

using fakehost::FakeElement;
using VisibleTreeHelper::AncestorBounds;

struct ReferenceNode {
  IHostElement* element = nullptr;
  bool marked = false;
  std::vector<ReferenceNode> children;
};

// The build: a shown object gets a node; its children are listed whole in
// host order, ending at an ancestor (itself included) or at a repeat in the
// same list, and each shown one is built in turn.
bool BuildReference(IHostElement* element, std::vector<uintptr_t>& ancestors, ReferenceNode& node) {
  if (!IsShown(element)) return false;
  node.element = element;
  node.marked = HasPageOrElementId(element);
  ancestors.push_back(HostIdentity(element));
  std::vector<HostElementRef> listed;
  std::set<uintptr_t> inList;
  for (HostElementRef child = ReadFirstChild(element); child.get();) {
    const uintptr_t identity = HostIdentity(child.get());
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end() ||
        !inList.insert(identity).second)
      break;
    HostElementRef next = ReadNextSibling(child.get());
    listed.push_back(std::move(child));
    child = std::move(next);
  }
  for (const HostElementRef& child : listed) {
    ReferenceNode built;
    if (!BuildReference(child.get(), ancestors, built)) continue;
    node.marked = node.marked || built.marked;
    node.children.push_back(std::move(built));
  }
  ancestors.pop_back();
  return true;
}

// Pruning and collecting, top down: a marked node outside an ancestor or
// covered by a later sibling (the host's list walked from it) is left out
// with its subtree; a collected node not wholly left of x = 0 is found, and
// of an object met twice the later node wins.
void CollectReference(const ReferenceNode& node, AncestorBounds bounds, bool collecting,
                      std::map<uintptr_t, VisibleKind>& found) {
  const RECT own = ReadRect(node.element);
  if (node.marked) {
    if (!VisibleTreeHelper::IsInsideAncestors(own, bounds)) return;
    if (VisibleTreeHelper::IsCoveredBySibling(node.element)) return;
    bounds.Add(own);
  }
  if (collecting) {
    collecting = !(own.left < 0 && own.right < 0);
    if (collecting) {
      VisibleKind kind = VisibleKind::kNone;
      if (!ReadElementId(node.element).empty())
        kind = VisibleKind::kElement;
      else if (!ReadPageId(node.element).empty())
        kind = VisibleKind::kPage;
      found[HostIdentity(node.element)] = kind;
    }
  }
  if (!collecting && !node.marked) return;
  for (const ReferenceNode& child : node.children) CollectReference(child, bounds, collecting, found);
}

std::map<uintptr_t, VisibleKind> ModuleScan(IHostElement* window) {
  VisibleTree tree;
  VisibleSet set;
  ScanScratch scratch;
  std::map<uintptr_t, VisibleKind> found;
  if (!VisibleTreeHelper::BuildNode(window, tree)) return found;
  VisibleTreeHelper::CollectVisible(tree, set, scratch);
  for (const VisibleEntry& entry : set) found[entry.identity] = entry.kind;
  return found;
}

std::map<uintptr_t, VisibleKind> ReferenceScan(IHostElement* window) {
  std::map<uintptr_t, VisibleKind> found;
  std::vector<uintptr_t> ancestors;
  ReferenceNode root;
  if (BuildReference(window, ancestors, root)) CollectReference(root, AncestorBounds(), true, found);
  return found;
}

// A random graph over `count` objects: each links to a random first child
// and next sibling (often none, sometimes an earlier object, so lists loop
// and children are shared), with rectangles on a small grid so that covers
// and overlaps are common.
void MakeGraph(std::mt19937& random, ElementPool& pool, std::vector<FakeElement*>& objects,
               size_t count) {
  auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (size_t at = 0; at < count; ++at) objects.push_back(&pool.Add());
  for (size_t at = 0; at < count; ++at) {
    FakeElement& object = *objects[at];
    const LONG left = pick(6) * 10 - 10;
    const LONG top = pick(6) * 10;
    object.WithRect({left, top, left + pick(5) * 10, top + pick(5) * 10});
    object.WithStackOrder(pick(3));
    object.WithHidden(pick(10) == 0);
    object.WithVisible(pick(10) != 0);
    if (pick(3) == 0) object.WithElementId("e" + std::to_string(at));
    if (pick(4) == 0) object.WithPageId("p" + std::to_string(at));
    // Mostly forward links, as a tree has them; a fifth go anywhere.
    auto target = [&](int none) -> FakeElement* {
      if (pick(none) == 0) return nullptr;
      if (pick(5) == 0) return objects[static_cast<size_t>(pick(static_cast<int>(count)))];
      if (at + 1 >= count) return nullptr;
      return objects[at + 1 + static_cast<size_t>(pick(static_cast<int>(std::min<size_t>(4, count - at - 1))))];
    };
    object.LinkFirstChild(target(2));
    object.LinkNextSibling(target(3));
  }
  objects[0]->WithHidden(false).WithVisible(true).WithRect({0, 0, 60, 60});
}

TEST(ScanReferenceTest, RandomGraphsGiveWhatThePlainRulesGive) {
  std::mt19937 random(20261225);
  size_t nonEmpty = 0;
  for (int round = 0; round < 3000; ++round) {
    ElementPool pool;
    std::vector<FakeElement*> objects;
    MakeGraph(random, pool, objects, 3 + random() % 14);
    const std::map<uintptr_t, VisibleKind> expected = ReferenceScan(objects[0]);
    ASSERT_EQ(ModuleScan(objects[0]), expected) << "round " << round;
    if (expected.size() > 1) ++nonEmpty;
    ASSERT_TRUE(pool.Balanced()) << "round " << round;
  }
  // The graphs are not trivially empty.
  EXPECT_GT(nonEmpty, 1000u);
}

}  // namespace
}  // namespace trackingtest
