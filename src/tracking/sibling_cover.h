// The cover tests of one child list, sharing what they read: the list after
// the first child tested is read once per scan, so a list of n marked
// children costs O(n) reads, not O(n^2). The list is taken from the tree
// when the build read it to its end (the shown children with their places),
// else from the host (each sibling's link, shown flags, and for a shown one
// its stacking value and rectangle). The extremes of the later shown
// siblings' rectangles rule most tests out at once. UI thread only.
#ifndef TALLYHAWK_TRACKING_SIBLING_COVER_H
#define TALLYHAWK_TRACKING_SIBLING_COVER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tallyhawk/host.h"
#include "tracking/element_snapshot.h"
#include "tracking/identity_counts.h"

class VisibleTree;

struct ScanScratch;

class SiblingCover {
 public:
  // Forgets the list and releases the siblings it holds.
  void Reset();
  // Whether a later sibling of `element`, a child of the node `parent`,
  // covers `own` (the element's rectangle, not empty), by the rule of
  // VisibleTreeHelper::IsCoveredBySibling, which answers instead when the
  // host's list loops or does not hold `element` where the tree has it.
  bool IsCovered(uint32_t parent, IHostElement* element, const RECT& own, ScanScratch& scratch);
  // The same for node `index` of `tree`, a child of `parent`, whose child
  // list the build read to its end (VisibleTreeNode::listedToEnd): the
  // later siblings are the node's, with the places the build read.
  bool IsCoveredInTree(const VisibleTree& tree, uint32_t parent, uint32_t index, const RECT& own,
                       ScanScratch& scratch);

 private:
  // Lists up to this long are searched in place for a repeat; longer ones
  // by hash.
  static constexpr size_t kShortList = 16;

  struct Sibling {
    IHostElement* element = nullptr;
    uint32_t index = UINT32_MAX;  // its node, for a list taken from the tree
    bool shown = false;
    LONG order = 0;
    RECT rect{0, 0, 0, 0};
    // Extremes of the rectangles of the shown siblings from this one on.
    int64_t minLeft = INT64_MAX;
    int64_t minTop = INT64_MAX;
    int64_t maxRight = INT64_MIN;
    int64_t maxBottom = INT64_MIN;
  };

  // Reads the list from `first` on: to its end, to a repeat (a loop) or to
  // the scan budget.
  void Read(IHostElement* first);
  // Takes the list from node `first` of `tree` on.
  void ReadTree(const VisibleTree& tree, uint32_t first);
  // Each shown sibling's extremes over it and the shown siblings after it.
  void FoldExtremes();
  // Whether a sibling after position_ covers `own` for an element stacked
  // at `order`.
  bool CoveredAfter(LONG order, const RECT& own) const;
  bool Holds(IHostElement* element) const;

  uint32_t parent_ = UINT32_MAX;
  std::vector<Sibling> chain_;
  std::vector<HostElementRef> held_;  // the siblings read from the host
  IdentityCounts addresses_;  // the addresses held, once the list is long
  size_t position_ = 0;       // where the last tested child was found
  bool looped_ = false;
};

#endif
