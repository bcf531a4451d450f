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
  // Building: the child lists being read, one for each ancestor of the
  // object at hand, with their owners' identities counted in pathIds; the
  // identities each short list has met, each list's after its parent's, and
  // the sets of the lists that grew long; the identities of the windows
  // met; objects met but dropped (held until the build ends so their
  // addresses are not reused meanwhile), and each dropped object with
  // whether everything beneath it was examined (it was not shown). The
  // objects the build kept are its tree's nodes, each with whether its
  // child list was read whole; after a build cut short they join `reached`
  // too.
  struct Listing {
    uint32_t owner;        // the node whose children these are
    uint32_t last;         // its last child so far, or kNoNode
    uint32_t membersFrom;  // where its identities start in listMembers
    uint32_t wideSet;      // its set in wideLists once the list is long
    uint32_t read;         // children it has met
    HostElementRef next;   // the child to take next; null at the list's end
  };
  std::vector<Listing> listings;
  IdentityCounts pathIds;
  std::vector<uintptr_t> listMembers;
  std::vector<IdentityCounts> wideLists;
  IdentityCounts windowIds;
  std::vector<HostElementRef> dropped;
  struct Reached {
    uintptr_t identity;
    bool whole;
  };
  std::vector<Reached> reached;
  // After a scan cut short: for each node of the previous tree, whether the
  // build examined everything beneath it.
  std::vector<uint8_t> examinedBelow;
  // Pruning and collecting: the open ancestors of the node at hand, each
  // with the bounds its children get, whether its children are collected,
  // and whether its subtree is walked, passed over, or passed over losing
  // `visible` (pruned).
  struct Open {
    enum class Pass : uint8_t { kWalk, kOver, kCleared };
    uint32_t node;
    VisibleTreeHelper::AncestorBounds bounds;
    bool collecting;
    Pass pass;
  };
  std::vector<Open> open;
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
