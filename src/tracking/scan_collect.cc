// Turning a pruned tree into the set of one scan, comparing the sets of two
// scans by identity and unique id, and one whole scan. Everything runs over
// storage kept in the scratch and the scan, so a steady scan allocates
// nothing.
#include <algorithm>
#include <utility>
#include <vector>

#include "tallyhawk/tallyhawk.h"
#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace {

enum class Kind { kNone, kPage, kElement };

// An object with both ids counts as an element.
Kind Classify(const VisibleTreeNode& node) {
  if (!node.info.elementId.empty()) return Kind::kElement;
  if (!node.info.pageId.empty()) return Kind::kPage;
  return Kind::kNone;
}

// Appends each node of `from` that is missing from `other`, or present there
// with another unique id, to its pages or elements list. Both sets are in
// identity order, so one pass over each finds every match.
void AddChanged(const VisibleSet& from, const VisibleSet& other, VisibleNodeList& pages,
                VisibleNodeList& elements) {
  auto match = other.begin();
  for (const auto& [identity, node] : from) {
    const Kind kind = Classify(*node);
    if (kind == Kind::kNone) continue;
    while (match != other.end() && match->identity < identity) ++match;
    if (match != other.end() && match->identity == identity &&
        match->node->info.uniqueId == node->info.uniqueId)
      continue;
    (kind == Kind::kElement ? elements : pages).push_back(node);
  }
}

// Adds to `into` a copy of each entry of `previous` whose object the build
// did not enumerate (so none of them is in `into` yet). `met` is sorted.
void KeepUnreached(const VisibleSet& previous, const std::vector<uintptr_t>& met,
                   VisibleScan& into) {
  bool kept = false;
  for (const auto& [identity, node] : previous) {
    if (std::binary_search(met.begin(), met.end(), identity)) continue;
    into.set.entries().push_back(VisibleEntry{identity, &into.tree.AppendCopy(*node)});
    kept = true;
  }
  if (!kept) return;
  std::vector<VisibleEntry>& entries = into.set.entries();
  std::sort(entries.begin(), entries.end(),
            [](const VisibleEntry& a, const VisibleEntry& b) { return a.identity < b.identity; });
}

}  // namespace

namespace VisibleTreeHelper {

void CollectVisible(VisibleTree& tree, VisibleSet& set) {
  ScanScratch scratch;
  CollectVisible(tree, set, scratch);
}

void CollectVisible(VisibleTree& tree, VisibleSet& set, ScanScratch& scratch) {
  std::vector<ScanScratch::Found>& found = scratch.found;
  std::vector<uint32_t>& stack = scratch.walk;
  found.clear();
  stack.assign(1, 0);
  while (!stack.empty()) {
    const VisibleTreeNode& current = tree.node(stack.back());
    stack.pop_back();
    for (size_t k = 0, count = tree.ChildCount(current); k < count; ++k) {
      VisibleTreeNode& child = tree.Child(current, k);
      if (!child.element || !child.visible) continue;
      const RECT rect = ReadRect(child.element);
      if (rect.left < 0 && rect.right < 0) continue;
      found.push_back({child.identity, found.size(), &child});
      stack.push_back(tree.ChildIndex(current, k));
    }
  }
  // Of one identity met twice the later node wins, as the walk order gives
  // it. Hosts often hand out objects in address order, so the list is
  // usually sorted already.
  const auto before = [](const ScanScratch::Found& a, const ScanScratch::Found& b) {
    return a.identity != b.identity ? a.identity < b.identity : a.position < b.position;
  };
  if (!std::is_sorted(found.begin(), found.end(), before))
    std::sort(found.begin(), found.end(), before);
  std::vector<VisibleEntry>& entries = set.entries();
  entries.clear();
  for (const ScanScratch::Found& entry : found) {
    if (!entries.empty() && entries.back().identity == entry.identity)
      entries.back().node = entry.node;
    else
      entries.push_back(VisibleEntry{entry.identity, entry.node});
  }
}

void Scan(IReportWindowMgr* manager, const VisibleSet& previous, VisibleScan& into,
          ScanScratch& scratch) {
  into.set.Clear();
  const BuildResult built = BuildTree(manager, into.tree, scratch);
  CollectVisible(into.tree, into.set, scratch);
  if (!built.cutShort) return;
  std::sort(scratch.met.begin(), scratch.met.end());
  KeepUnreached(previous, scratch.met, into);
}

}  // namespace VisibleTreeHelper

void DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet, VisibleSetDiff& diff) {
  for (VisibleNodeList* list : {&diff.pagesGone, &diff.elementsGone, &diff.pagesNew, &diff.elementsNew})
    list->clear();
  AddChanged(oldSet, newSet, diff.pagesGone, diff.elementsGone);
  AddChanged(newSet, oldSet, diff.pagesNew, diff.elementsNew);
}

VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet) {
  VisibleSetDiff diff;
  DiffVisibleSets(oldSet, newSet, diff);
  return diff;
}
