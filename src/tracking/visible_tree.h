// The tree of visible host objects of one scan, and the set a scan yields:
// building the tree from the registered windows, marking the objects that
// carry ids, pruning what is covered or outside its ancestors, collecting
// the set and comparing two sets. UI thread only.
//
// Hostile trees are survived without recursion: every walk uses an explicit
// stack, an object met twice in one scan (a cycle, or one object under two
// parents) ends the child list where it reappears, and one scan enumerates
// at most kMaxObjectsPerScan host objects.
#ifndef TALLYHAWK_TRACKING_VISIBLE_TREE_H
#define TALLYHAWK_TRACKING_VISIBLE_TREE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "compose/element_info.h"
#include "tallyhawk/host.h"
#include "tallyhawk/report_window_mgr.h"

struct VisibleTreeNode {
  IHostElement* element = nullptr;  // one reference held; null only in the root
  uintptr_t identity = 0;           // COM identity of `element` (HostIdentity)
  ElementInfo info;
  int marked = 0;
  int visible = 1;
  std::vector<std::shared_ptr<VisibleTreeNode>> children;
  std::weak_ptr<VisibleTreeNode> parent;

  VisibleTreeNode() = default;
  VisibleTreeNode(const VisibleTreeNode&) = delete;
  VisibleTreeNode& operator=(const VisibleTreeNode&) = delete;
  // Releases the element; frees descendants no one else holds without
  // recursing, so a very deep tree cannot exhaust the stack.
  ~VisibleTreeNode();
};

using VisibleNodeList = std::vector<std::shared_ptr<VisibleTreeNode>>;

// Host object identity (its IUnknown address as an unsigned number) to its node.
using VisibleSet = std::map<uintptr_t, std::shared_ptr<VisibleTreeNode>>;

// What changed between two scans; each list in ascending identity.
struct VisibleSetDiff {
  VisibleNodeList pagesGone;
  VisibleNodeList elementsGone;
  VisibleNodeList pagesNew;
  VisibleNodeList elementsNew;
};

namespace VisibleTreeHelper {

// Host objects one scan enumerates at most; the rest of the host's tree is
// left out of that scan.
inline constexpr size_t kMaxObjectsPerScan = 200000;
// Later siblings one cover test looks at at most.
inline constexpr size_t kMaxSiblingsPerCoverTest = 100000;

// The root of a freshly built, marked and pruned tree of the windows of the
// process's report window manager.
std::shared_ptr<VisibleTreeNode> BuildTree();
// The same over `manager`; the root alone when it is null.
std::shared_ptr<VisibleTreeNode> BuildTree(IReportWindowMgr* manager);
// The unmarked subtree of `element`, or null when it is null, hidden or not
// visible. Shown children are kept in host order; the others are dropped
// with their subtrees.
std::shared_ptr<VisibleTreeNode> BuildNode(IHostElement* element);

// Marks every node that has a page id or element id (asked anew of the
// host), together with its ancestors.
void MarkIdentified(VisibleTreeNode& root);
// Clears `visible` on marked subtrees that lie outside an ancestor or are
// covered by a later sibling.
void PruneHidden(VisibleTreeNode& root);
void ClearVisible(VisibleTreeNode& node);

// The element rectangles of a node's ancestors (the root excluded), folded
// so that the overlap with each of them is one test.
class AncestorBounds {
 public:
  void Add(const RECT& ancestor);
  // Whether `rect` overlaps every added rectangle separately by at least one
  // unit in both directions.
  bool OverlapsEach(const RECT& rect) const;

 private:
  bool any_ = false;
  bool allNonEmpty_ = true;
  int64_t maxLeft_ = 0;
  int64_t maxTop_ = 0;
  int64_t minRight_ = 0;
  int64_t minBottom_ = 0;
};

// A node's own rectangle is non-empty and overlaps each ancestor separately.
bool IsInsideAncestors(const RECT& own, const AncestorBounds& ancestors);
// A shown later sibling with a stacking value not above the element's own
// contains the element's whole rectangle. False for null.
bool IsCoveredBySibling(IHostElement* element);

// Windows rectangle arithmetic: an empty intersection is all zero.
RECT IntersectRects(const RECT& a, const RECT& b);
bool RectsEqual(const RECT& a, const RECT& b);

// Enters the visible descendants of `node` that do not lie wholly left of
// x = 0 into `set`; the node itself is not entered.
void CollectVisible(const VisibleTreeNode& node, VisibleSet& set);

}  // namespace VisibleTreeHelper

// Pages and elements that left or entered between `oldSet` and `newSet`; an
// object whose unique id changed is both gone and new. An object with both
// ids counts as an element only.
VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet);

#endif
