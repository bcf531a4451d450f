// Turning a pruned tree into the set of one scan, comparing the sets of two
// scans by identity and unique id, and one whole scan. Everything runs over
// storage kept in the scratch and the scan, so a steady scan allocates
// nothing.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tallyhawk/tallyhawk.h"
#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"
#include "tracking/walk_order.h"

namespace {

// Whether two entries of one identity, `older` from the lender's set and
// `newer` from the set built with its references, hold the same unique id.
// An object the build found at the same index in both trees was compared
// then; the others are compared now.
bool SameUniqueId(const VisibleEntry& older, const VisibleEntry& newer) {
  if (newer.sameAsLender && newer.index == older.index && older.index != kNoNode) return true;
  return newer.node->SameUniqueId(*older.node);
}

// Appends each node of `from` that is missing from `other`, or present there
// with another unique id, to its pages or elements list. Both sets are in
// identity order, so one pass over each finds every match. `fromIsOlder`
// tells which of the two is the older set.
void AddChanged(const VisibleSet& from, const VisibleSet& other, bool fromIsOlder,
                VisibleNodeList& pages, VisibleNodeList& elements) {
  auto match = other.begin();
  for (const VisibleEntry& entry : from) {
    if (entry.kind == VisibleKind::kNone) continue;
    while (match != other.end() && match->identity < entry.identity) ++match;
    if (match != other.end() && match->identity == entry.identity &&
        (fromIsOlder ? SameUniqueId(entry, *match) : SameUniqueId(*match, entry)))
      continue;
    (entry.kind == VisibleKind::kElement ? elements : pages).push_back(entry.node);
  }
}

// After a build cut short at the budget: adds the objects of `built` to the
// dropped ones and sorts all it reached by identity, an object counting as
// examined whole when any visit of it was.
void MergeReached(const VisibleTree& built, std::vector<ScanScratch::Reached>& reached) {
  for (size_t index = 1; index < built.size(); ++index) {
    const VisibleTreeNode& node = built.node(static_cast<uint32_t>(index));
    reached.push_back({node.identity, node.listedWhole});
  }
  std::sort(reached.begin(), reached.end(),
            [](const ScanScratch::Reached& a, const ScanScratch::Reached& b) {
              return a.identity < b.identity;
            });
  size_t kept = 0;
  for (const ScanScratch::Reached& entry : reached) {
    if (kept > 0 && reached[kept - 1].identity == entry.identity) {
      reached[kept - 1].whole = reached[kept - 1].whole || entry.whole;
      continue;
    }
    reached[kept++] = entry;
  }
  reached.resize(kept);
}

const ScanScratch::Reached* FindReached(const std::vector<ScanScratch::Reached>& reached,
                                        uintptr_t identity) {
  const auto found = std::lower_bound(
      reached.begin(), reached.end(), identity,
      [](const ScanScratch::Reached& entry, uintptr_t key) { return entry.identity < key; });
  return found != reached.end() && found->identity == identity ? &*found : nullptr;
}

// Adds to `into` a copy of each entry of `previous` that the build cut short
// did not reach: neither met itself nor beneath an object the build
// examined whole (an object met but not examined whole, such as one whose
// child list ran into the budget, decides nothing). Whether an object lies
// beneath another is taken from the previous tree, whose parents come
// before their children.
void KeepUnreached(const VisibleScan& previous, ScanScratch& scratch, VisibleScan& into) {
  MergeReached(into.tree, scratch.reached);
  std::vector<uint8_t>& examined = scratch.examinedBelow;
  examined.assign(previous.tree.size(), 0);
  for (size_t index = 1; index < previous.tree.size(); ++index) {
    const VisibleTreeNode& node = previous.tree.node(static_cast<uint32_t>(index));
    if (const ScanScratch::Reached* met = FindReached(scratch.reached, node.identity))
      examined[index] = met->whole;
    else if (node.parent != kNoNode)
      examined[index] = examined[node.parent];
  }
  bool kept = false;
  for (const VisibleEntry& entry : previous.set) {
    if (FindReached(scratch.reached, entry.identity)) continue;
    if (entry.node->parent != kNoNode && examined[entry.node->parent]) continue;
    into.set.entries().push_back(VisibleEntry{entry.identity, &into.tree.AppendCopy(*entry.node),
                                              entry.kind, false,
                                              static_cast<uint32_t>(into.tree.size() - 1)});
    kept = true;
  }
  if (!kept) return;
  std::vector<VisibleEntry>& entries = into.set.entries();
  std::sort(entries.begin(), entries.end(),
            [](const VisibleEntry& a, const VisibleEntry& b) { return a.identity < b.identity; });
}

}  // namespace

namespace VisibleTreeHelper {
namespace {

// The pruning test of marked node `index`, whose place is `own`: true when
// it lies outside an ancestor or a later sibling covers it. The windows'
// own siblings are not a list of the tree, so their cover tests walk on
// their own.
bool IsPruned(const VisibleTree& tree, uint32_t index, const RECT& own,
              const AncestorBounds& bounds, size_t depth, ScanScratch& scratch) {
  if (!IsInsideAncestors(own, bounds)) return true;
  const VisibleTreeNode& node = tree.node(index);
  if (node.parent == 0) return IsCoveredBySibling(node.element, scratch);
  if (scratch.covers.size() <= depth) scratch.covers.resize(depth + 1);
  SiblingCover& cover = scratch.covers[depth];
  return tree.node(node.parent).listedToEnd
             ? cover.IsCoveredInTree(tree, node.parent, index, own, scratch)
             : cover.IsCovered(node.parent, node.element, own, scratch);
}

}  // namespace

void CollectVisible(VisibleTree& tree, VisibleSet& set) {
  ScanScratch scratch;
  CollectVisible(tree, set, scratch);
}

// One walk does both, over the nodes in their pre-order: a node is tested
// for pruning (when marked) before it is collected, and its ancestors were
// tested before it. A subtree that is not collected (wholly left of x = 0)
// is still walked for its pruning tests; an unmarked one has none, so its
// subtree is passed over, as is a pruned one, whose nodes lose `visible`.
// The open list holds the ancestors of the node at hand that have
// children: a node's parent is among them, since it came before.
void CollectVisible(VisibleTree& tree, VisibleSet& set, ScanScratch& scratch) {
  using Open = ScanScratch::Open;
  std::vector<ScanScratch::Found>& found = scratch.found;
  std::vector<Open>& open = scratch.open;
  found.clear();
  open.clear();
  const AncestorBounds none;
  for (uint32_t index = 1; index < tree.size(); ++index) {
    VisibleTreeNode& node = tree.node(index);
    if (node.parent == kNoNode) continue;
    while (!open.empty() && open.back().node != node.parent) open.pop_back();
    const bool parent = !open.empty();
    const bool hasChildren = node.firstChild != kNoNode;
    if (parent && open.back().pass != Open::Pass::kWalk) {
      const Open::Pass pass = open.back().pass;
      if (pass == Open::Pass::kCleared) node.visible = 0;
      if (hasChildren) open.push_back({index, none, false, pass});
      continue;
    }
    if (!node.visible) {
      if (hasChildren) open.push_back({index, none, false, Open::Pass::kOver});
      continue;
    }
    const AncestorBounds& bounds = parent ? open.back().bounds : none;
    const RECT& own = tree.place(index).rect;
    if (node.marked && IsPruned(tree, index, own, bounds, open.size(), scratch)) {
      node.visible = 0;
      if (hasChildren) open.push_back({index, none, false, Open::Pass::kCleared});
      continue;
    }
    bool collecting = parent ? open.back().collecting : true;
    if (collecting) {
      collecting = !(own.left < 0 && own.right < 0);
      if (collecting) found.push_back({node.identity, &node, KindOf(node), node.sameAsLender, index});
    }
    if (!hasChildren) continue;
    if (!collecting && !node.marked) {
      open.push_back({index, none, false, Open::Pass::kOver});
      continue;
    }
    Open entry{index, bounds, collecting, Open::Pass::kWalk};
    if (node.marked) entry.bounds.Add(own);
    open.push_back(entry);
  }
  // The covers hold the siblings they read until the walk is done.
  for (SiblingCover& cover : scratch.covers) cover.Reset();
  // Sorted by identity, and of one identity met twice the later node wins,
  // as the walk order gives it. A steady scan meets the same identities in
  // the same order as the scan before, so the order found then serves again.
  std::vector<uintptr_t>& lastWalk = scratch.lastWalk;
  std::vector<uint32_t>& order = scratch.lastOrder;
  bool same = found.size() == lastWalk.size();
  for (size_t at = 0; same && at < found.size(); ++at) same = found[at].identity == lastWalk[at];
  if (!same) {
    lastWalk.resize(found.size());
    for (size_t at = 0; at < found.size(); ++at) lastWalk[at] = found[at].identity;
    SortWalkOrder(lastWalk, order, scratch.orderSpare);
  }
  std::vector<VisibleEntry>& entries = set.entries();
  entries.clear();
  for (const uint32_t at : order) {
    const ScanScratch::Found& entry = found[at];
    const VisibleEntry next{entry.identity, entry.node, entry.kind, entry.sameAsLender,
                            entry.index};
    if (!entries.empty() && entries.back().identity == entry.identity)
      entries.back() = next;
    else
      entries.push_back(next);
  }
}

void Scan(IReportWindowMgr* manager, VisibleScan& previous, VisibleScan& into,
          ScanScratch& scratch) {
  into.set.Clear();
  const BuildResult built = BuildTree(manager, into.tree, scratch, &previous.tree);
  CollectVisible(into.tree, into.set, scratch);
  if (built.cutShort) KeepUnreached(previous, scratch, into);
}

}  // namespace VisibleTreeHelper

void DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet, VisibleSetDiff& diff) {
  for (VisibleNodeList* list : {&diff.pagesGone, &diff.elementsGone, &diff.pagesNew, &diff.elementsNew})
    list->clear();
  AddChanged(oldSet, newSet, true, diff.pagesGone, diff.elementsGone);
  AddChanged(newSet, oldSet, false, diff.pagesNew, diff.elementsNew);
}

VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet) {
  VisibleSetDiff diff;
  DiffVisibleSets(oldSet, newSet, diff);
  return diff;
}
