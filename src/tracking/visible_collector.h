// The pruning and collecting walk of one scan (VisibleTreeHelper::
// CollectVisible), run alongside the build: it walks on whenever the node it
// comes to is settled, so each host object's pruning and collecting reads
// follow soon after the build's reads of it, while the object is still in
// the caches. It walks the nodes in the order of the walk after a whole
// build and decides each as that walk would, so the host calls it makes
// and the set it yields are the same. UI thread only.
#ifndef TALLYHAWK_TRACKING_VISIBLE_COLLECTOR_H
#define TALLYHAWK_TRACKING_VISIBLE_COLLECTOR_H

#include <cstddef>

#include "tracking/visible_tree.h"

struct ScanScratch;

namespace VisibleTreeHelper {

class VisibleCollector {
 public:
  // Starts an empty walk of `tree`, over the scratch's walking lists.
  VisibleCollector(VisibleTree& tree, ScanScratch& scratch);
  VisibleCollector(const VisibleCollector&) = delete;
  VisibleCollector& operator=(const VisibleCollector&) = delete;

  // Walks on while the next node is settled: its children are listed and
  // its mark is final (it is marked, or its whole subtree is built). Called
  // after each step of the build, so the node the walk waits for is looked
  // at here first.
  void Advance() {
    if (waiting_ && !Settled(*waiting_)) return;
    Walk(false);
  }
  // The build is over: walks the rest and fills `set`.
  void Finish(VisibleSet& set);

 private:
  static bool Settled(const VisibleTreeNode& node) {
    return node.complete || (node.expanded && node.marked);
  }
  void Walk(bool buildOver);

  VisibleTree& tree_;
  ScanScratch& s_;
  size_t nextWindow_ = 0;  // the next of the root's children to walk
  const VisibleTreeNode* waiting_ = nullptr;  // the unsettled node the walk stopped at
};

}  // namespace VisibleTreeHelper

#endif
