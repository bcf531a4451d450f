// The working storage of a scan: stacks, the ancestor path, the child list
// being read, the objects met, the cover tests' sibling reads and the
// entries found while collecting. One scratch is kept per tracker and
// reused by every scan, so the lists keep their capacity. UI thread only.
#ifndef TALLYHAWK_TRACKING_SCAN_SCRATCH_H
#define TALLYHAWK_TRACKING_SCAN_SCRATCH_H

#include <cstdint>
#include <utility>
#include <vector>

#include "tracking/element_snapshot.h"
#include "tracking/identity_counts.h"
#include "tracking/sibling_cover.h"
#include "tracking/visible_tree.h"

struct ScanScratch {
  // Building: nodes waiting to be expanded, the ancestors of the node being
  // expanded (with their identities counted in pathIds), the identities of
  // the child list being read and of the windows met, that list, objects met but dropped (held
  // until the build ends so their addresses are not reused meanwhile), and
  // each dropped object with whether everything beneath it was examined (it
  // was not shown). The objects the build kept are its tree's nodes, each
  // with whether its child list was read whole; after a build cut short
  // they join `reached` too.
  std::vector<uint32_t> pending;
  std::vector<uint32_t> path;
  IdentityCounts pathIds;
  IdentityCounts listIds;
  IdentityCounts windowIds;
  std::vector<std::pair<HostElementRef, uintptr_t>> listed;
  std::vector<HostElementRef> dropped;
  struct Reached {
    uintptr_t identity;
    bool whole;
  };
  std::vector<Reached> reached;
  // After a scan cut short: for each node of the previous tree, whether the
  // build examined everything beneath it.
  std::vector<uint8_t> examinedBelow;
  // Clearing a subtree: the walk's stack.
  std::vector<uint32_t> walk;
  // Pruning and collecting: nodes with the bounds of their ancestors, and
  // whether their ancestors were all collected.
  struct Pending {
    uint32_t node;
    uint32_t depth;
    VisibleTreeHelper::AncestorBounds bounds;
    bool collecting;
  };
  std::vector<Pending> prune;
  // The cover tests of the child list being walked at each depth.
  std::vector<SiblingCover> covers;
  // The cover test: siblings walked (held so a repeated address is a loop)
  // and their addresses.
  std::vector<HostElementRef> siblings;
  IdentityCounts siblingAddresses;
  // Collecting: identity, node, kind, lender match and index of each
  // object found, in walk order; the identities the last walk met, in its order, and its walk
  // positions in ascending identity (equal identities in walk order).
  struct Found {
    uintptr_t identity;
    VisibleTreeNode* node;
    VisibleKind kind;
    bool sameAsLender;
    uint32_t index;
  };
  std::vector<Found> found;
  std::vector<uintptr_t> lastWalk;
  std::vector<uint32_t> lastOrder;
  std::vector<uint32_t> orderSpare;  // the sort's working storage
};

#endif
