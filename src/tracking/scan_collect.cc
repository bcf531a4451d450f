// Turning a pruned tree into the set of one scan, and comparing the sets of
// two scans by identity and unique id.
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "tracking/element_snapshot.h"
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
    while (match != other.end() && match->first < identity) ++match;
    if (match != other.end() && match->first == identity &&
        match->second->info.uniqueId == node->info.uniqueId)
      continue;
    (kind == Kind::kElement ? elements : pages).push_back(node);
  }
}

}  // namespace

namespace VisibleTreeHelper {

void CollectVisible(const VisibleTreeNode& node, VisibleSet& set) {
  std::vector<std::pair<uintptr_t, std::shared_ptr<VisibleTreeNode>>> found;
  std::vector<const VisibleTreeNode*> stack{&node};
  while (!stack.empty()) {
    const VisibleTreeNode* current = stack.back();
    stack.pop_back();
    for (const auto& child : current->children) {
      if (!child->element || !child->visible) continue;
      const RECT rect = ReadRect(child->element);
      if (rect.left < 0 && rect.right < 0) continue;
      found.emplace_back(child->identity, child);
      stack.push_back(child.get());
    }
  }
  // Inserted in identity order, each next to the one before, so the set
  // grows without a search per node; of one identity met twice the later
  // node wins, as the walk order gives it.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto hint = set.begin();
  for (auto& [identity, child] : found)
    hint = std::next(set.insert_or_assign(hint, identity, std::move(child)));
}

}  // namespace VisibleTreeHelper

VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet) {
  VisibleSetDiff diff;
  AddChanged(oldSet, newSet, diff.pagesGone, diff.elementsGone);
  AddChanged(newSet, oldSet, diff.pagesNew, diff.elementsNew);
  return diff;
}
