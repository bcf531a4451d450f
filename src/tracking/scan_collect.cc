// Turning a pruned tree into the set of one scan, and comparing the sets of
// two scans by identity and unique id.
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
// with another unique id, to its pages or elements list.
void AddChanged(const VisibleSet& from, const VisibleSet& other, VisibleNodeList& pages,
                VisibleNodeList& elements) {
  for (const auto& [identity, node] : from) {
    const Kind kind = Classify(*node);
    if (kind == Kind::kNone) continue;
    const auto match = other.find(identity);
    if (match != other.end() && match->second->info.uniqueId == node->info.uniqueId) continue;
    (kind == Kind::kElement ? elements : pages).push_back(node);
  }
}

}  // namespace

namespace VisibleTreeHelper {

void CollectVisible(const VisibleTreeNode& node, VisibleSet& set) {
  std::vector<const VisibleTreeNode*> stack{&node};
  while (!stack.empty()) {
    const VisibleTreeNode* current = stack.back();
    stack.pop_back();
    for (const auto& child : current->children) {
      if (!child->element || !child->visible) continue;
      const RECT rect = ReadRect(child->element);
      if (rect.left < 0 && rect.right < 0) continue;
      set.insert_or_assign(child->identity, child);
      stack.push_back(child.get());
    }
  }
}

}  // namespace VisibleTreeHelper

VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet) {
  VisibleSetDiff diff;
  AddChanged(oldSet, newSet, diff.pagesGone, diff.elementsGone);
  AddChanged(newSet, oldSet, diff.pagesNew, diff.elementsNew);
  return diff;
}
