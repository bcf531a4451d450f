// Freeing visible tree nodes. Children are shared pointers, so a plain
// destructor would recurse once per level; this one unlinks the subtrees it
// is the last owner of and frees them from a list instead.
#include "tracking/visible_tree.h"

#include <utility>

VisibleTreeNode::~VisibleTreeNode() {
  std::vector<std::shared_ptr<VisibleTreeNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<VisibleTreeNode> node = std::move(pending.back());
    pending.pop_back();
    // A node still held elsewhere (a set, the H5 page map) keeps its children.
    if (node.use_count() != 1) continue;
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
  if (element) element->Release();
}
