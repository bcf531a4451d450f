// The tree of visible host objects of one scan, and the set a scan yields.
#ifndef TALLYHAWK_TRACKING_VISIBLE_TREE_H
#define TALLYHAWK_TRACKING_VISIBLE_TREE_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "compose/element_info.h"
#include "tallyhawk/host.h"

struct VisibleTreeNode {
  IHostElement* element = nullptr;  // one reference held; null only in the root
  ElementInfo info;
  int marked = 0;
  int visible = 1;
  std::vector<std::shared_ptr<VisibleTreeNode>> children;
  std::weak_ptr<VisibleTreeNode> parent;

  VisibleTreeNode() = default;
  VisibleTreeNode(const VisibleTreeNode&) = delete;
  VisibleTreeNode& operator=(const VisibleTreeNode&) = delete;
  ~VisibleTreeNode() {
    if (element) element->Release();
  }
};

// Host object identity (its address as an unsigned number) to its node.
using VisibleSet = std::map<uintptr_t, std::shared_ptr<VisibleTreeNode>>;

#endif
