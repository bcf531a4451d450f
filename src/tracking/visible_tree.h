// The tree of visible host objects of one scan, and the set a scan yields:
// building the tree from the registered windows, marking the objects that
// carry ids, pruning what is covered or outside its ancestors, collecting
// the set and comparing two sets. UI thread only.
//
// Storage is kept from scan to scan: a tree's nodes live in fixed chunks
// that are refilled in place, their texts in the tree's text store, a set
// is a vector sorted by identity, and the working lists of a scan live in a
// ScanScratch. A steady scan therefore allocates nothing.
//
// Hostile trees are survived without recursion: every walk uses an explicit
// stack, an object that is one of its own ancestors, or that reappears in
// the child list it is already in, ends that list where it reappears, and
// one scan enumerates at most kMaxObjectsPerScan host objects. An object
// under two parents is walked under each of them.
#ifndef TALLYHAWK_TRACKING_VISIBLE_TREE_H
#define TALLYHAWK_TRACKING_VISIBLE_TREE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compose/element_info.h"
#include "compose/element_view.h"
#include "tallyhawk/host.h"
#include "tallyhawk/report_window_mgr.h"
#include "tracking/text_store.h"

struct ScanScratch;
class VisibleTree;

inline constexpr uint32_t kNoNode = UINT32_MAX;

// One host object of a scan. The snapshot is kept compact: its texts in the
// tree's text store, its numbers inline, the unique id left to the identity
// when the host gave none. The full ElementInfo is made from it the first
// time `info()` is asked for (a page's event, a lookup by record) and kept,
// with whatever the scan writes into it, for the node's lifetime. Until
// then an element's exposure start writes into the compact snapshot (its
// page attached) and is posted as a view of it, so an exposure start makes
// no record.
//
// A node is two cache lines, aligned: the first holds everything the build,
// the pruning and collecting walk and the comparison read of every node
// (links, flags, and the two ids that decide its kind), the second the rest
// of the snapshot, read for events and for the unique ids of objects with
// an id.
struct alignas(64) VisibleTreeNode {
  // One reference, held by whatever stores the node (a tree, the H5 page
  // map); null only in the root and in nodes built by hand.
  IHostElement* element = nullptr;
  uintptr_t identity = 0;  // COM identity of `element` (HostIdentity)
  // Links inside the node's tree, as indices: the parent (kNoNode in the
  // root), the first child and the next sibling (kNoNode when there is
  // none). Nodes come in pre-order: a first child directly follows its
  // parent, and each subtree's nodes are consecutive.
  uint32_t parent = kNoNode;
  uint32_t firstChild = kNoNode;
  uint32_t nextSibling = kNoNode;
  uint8_t marked = 0;
  uint8_t visible = 1;
  // The reference was lent to the next scan's node of the same object:
  // that node keeps the object alive, and this one releases nothing.
  bool lent = false;
  // The build found this object at this index in the lender's tree too
  // (VisibleTree::Lend), with the same unique id.
  bool sameAsLender = false;
  // The snapshot as the host answered it.
  SnapshotSpan elementId;
  SnapshotSpan pageId;
  int32_t exposurePolicy = 0;
  // The build read the node's child list whole (it did not end at the
  // object budget).
  bool listedWhole = false;
  // The child list ended where the host's list ends, within
  // kMaxSiblingsPerCoverTest children: the tree holds every shown child in
  // host order, so their cover tests are answered from the tree.
  bool listedToEnd = false;
  SnapshotSpan uniqueId;  // empty when the host gave none: the identity's text stands in
  SnapshotSpan name;
  SnapshotSpan params;
  int32_t pageStep = 0;
  int32_t clickPolicy = 0;
  int32_t exposureEndPolicy = 0;
  int32_t createsPage = 0;
  int32_t skipAsCreator = 0;

  VisibleTreeNode() = default;
  VisibleTreeNode(const VisibleTreeNode&) = delete;
  VisibleTreeNode& operator=(const VisibleTreeNode&) = delete;

  // The snapshot as a record (made on first use), with the host object,
  // the unique id or the identity's text, and what the scan wrote since.
  ElementInfo& info();
  const ElementInfo& info() const;
  // Whether the node's unique id equals `other`'s.
  bool SameUniqueId(const VisibleTreeNode& other) const;
  // Replaces the record; the compact snapshot is left as it is.
  void SetInfo(const ElementInfo& record);
  // Whether the record has been made (and so holds the node's state).
  bool HasInfo() const { return record_ && record_->made; }
  // The node's state as a view, from the record once it is made, else from
  // the snapshot; `identityText` holds the identity's text when it stands
  // in for the unique id.
  ElementView View(std::u16string& identityText) const;
  // The unique id, or the identity's text made in `identityText`.
  std::u16string_view UniqueIdText(std::u16string& identityText) const;
  // The page id and page step as the record has them (made or not).
  std::u16string_view PageIdText() const;
  int32_t PageStepValue() const;
  // Attaches a page: its page id (copied into `tree`, the node's tree) and
  // page step become the node's own.
  void AttachPage(const VisibleTreeNode& page, VisibleTree& tree);
  // The node holds no record any more; its storage is kept for the next.
  void ForgetInfo() {
    if (record_) record_->made = false;
  }

 private:
  // The record and whether it is made; kept when the node is refilled.
  struct Record {
    bool made = false;
    ElementInfo info;
  };
  mutable std::unique_ptr<Record> record_;
};

// Where a node's object lies and how it is stacked among its siblings, as
// the build read them (GetRect, GetStackOrder) for the pruning and collecting
// walk.
struct NodePlace {
  RECT rect{0, 0, 0, 0};
  LONG order = 0;
};

// The nodes of one scan's tree, in pre-order. Node 0 is the root; the root's
// children are the windows in the manager's order, every other node's
// children are in host order. Nodes never move, so pointers to them stay
// valid until the tree is cleared; clearing keeps the storage.
class VisibleTree {
 public:
  VisibleTree();
  ~VisibleTree();
  VisibleTree(const VisibleTree&) = delete;
  VisibleTree& operator=(const VisibleTree&) = delete;

  // Releases every node's element (but the lent ones') and leaves the root
  // alone.
  void Clear();

  // Lends node `index`'s reference to a node of the next tree that holds
  // the same `element` as the same `identity`: true when node `index` holds
  // it and was not lent yet. The node keeps its pointer, valid while the
  // next tree's node holds its reference, so the caller then gives back the
  // one it took for that node while the object is at hand.
  bool Lend(uint32_t index, IHostElement* element, uintptr_t identity) {
    if (!element || index >= size_) return false;
    VisibleTreeNode& held = node(index);
    if (held.lent || held.element != element || held.identity != identity) return false;
    held.lent = true;
    ++lent_;
    return true;
  }
  // Takes a reference again for every lent node, while the borrowing tree
  // still holds its own: a scan that fails part way leaves this tree whole.
  void Reclaim();

  size_t size() const { return size_; }
  VisibleTreeNode& node(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
  const VisibleTreeNode& node(uint32_t index) const {
    return chunks_[index / kChunk][index % kChunk];
  }
  // Node `index`'s place, kept beside the nodes: the walk that reads it
  // reads nothing else of most nodes.
  NodePlace& place(uint32_t index) { return placeChunks_[index / kChunk][index % kChunk]; }
  const NodePlace& place(uint32_t index) const {
    return placeChunks_[index / kChunk][index % kChunk];
  }
  VisibleTreeNode& root() { return node(0); }
  const VisibleTreeNode& root() const { return node(0); }

  // Counted and found along the sibling links: for looking at a tree, not
  // for walking one.
  size_t ChildCount(const VisibleTreeNode& parent) const;
  uint32_t ChildIndex(const VisibleTreeNode& parent, size_t position) const;
  VisibleTreeNode& Child(const VisibleTreeNode& parent, size_t position) {
    return node(ChildIndex(parent, position));
  }
  const VisibleTreeNode& Child(const VisibleTreeNode& parent, size_t position) const {
    return node(ChildIndex(parent, position));
  }

  // A new node that takes over one reference to `element`, with an empty
  // snapshot; its index is size() - 1. It becomes the last child of
  // `parent` (none when kNoNode), after `previous`, the parent's last child
  // so far (kNoNode for its first). A child must follow the whole subtree
  // of its previous sibling, so that the tree stays in pre-order.
  VisibleTreeNode& Append(IHostElement* element, uintptr_t identity, uint32_t parent,
                          uint32_t previous = kNoNode);
  // Takes `node`'s snapshot from the host (the eleven getters, in order).
  void ReadSnapshot(VisibleTreeNode& node);
  // A copy of `node` (snapshot and record) outside the tree's links (no
  // parent, no children), holding its own reference to the element.
  VisibleTreeNode& AppendCopy(const VisibleTreeNode& node);
  // A copy of `text` in the tree's text store, valid until Clear.
  SnapshotSpan StoreText(std::u16string_view text) { return texts_.Store(text); }
  // The same for a unique id. The unique ids have a store of their own: the
  // next scan compares them, in the same order, and finds them together.
  SnapshotSpan StoreUniqueId(std::u16string_view text) { return uniqueIds_.Store(text); }

 private:
  static constexpr size_t kChunk = 512;

  std::vector<std::unique_ptr<VisibleTreeNode[]>> chunks_;
  std::vector<std::unique_ptr<NodePlace[]>> placeChunks_;
  TextStore texts_;
  TextStore uniqueIds_;
  size_t size_ = 0;
  size_t lent_ = 0;  // nodes whose reference is lent
};

// What an object counts as in the comparison of two scans: an element when
// it has an element id (whether or not it has a page id), else a page when
// it has a page id, else nothing.
enum class VisibleKind : uint8_t { kNone, kPage, kElement };
VisibleKind KindOf(const VisibleTreeNode& node);

// One entry of a set: a host object's identity, its node, and the node's
// kind, kept here so a comparison need not visit nodes that carry no id;
// for a set collected from a tree, the node's index there and its
// `sameAsLender`, so a comparison with the lender's set need not visit the
// nodes of an object that stayed.
struct VisibleEntry {
  uintptr_t identity = 0;
  VisibleTreeNode* node = nullptr;
  VisibleKind kind = VisibleKind::kNone;
  bool sameAsLender = false;
  uint32_t index = kNoNode;
};

// The objects one scan found visible, in ascending identity, each once.
// The nodes belong to a tree (or to whoever built the set by hand).
class VisibleSet {
 public:
  using const_iterator = std::vector<VisibleEntry>::const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const VisibleEntry& operator[](size_t position) const { return entries_[position]; }

  // The node of `identity`, or null.
  VisibleTreeNode* Find(uintptr_t identity) const;
  // Enters or replaces the node of `node->identity`, keeping the order.
  void Put(VisibleTreeNode* node);
  void Clear() { entries_.clear(); }

  // Direct access for building a set in one pass; the entries must end up
  // in strictly ascending identity.
  std::vector<VisibleEntry>& entries() { return entries_; }

 private:
  std::vector<VisibleEntry> entries_;
};

// A tree and the set collected from it, kept together so the set's nodes
// live exactly as long as the set.
struct VisibleScan {
  VisibleTree tree;
  VisibleSet set;
  void Clear() {
    set.Clear();
    tree.Clear();
  }
};

using VisibleNodeList = std::vector<VisibleTreeNode*>;

// What changed between two scans; each list in ascending identity.
struct VisibleSetDiff {
  VisibleNodeList pagesGone;
  VisibleNodeList elementsGone;
  VisibleNodeList pagesNew;
  VisibleNodeList elementsNew;
};

namespace VisibleTreeHelper {

// Host objects one scan enumerates at most; the rest of the host's tree is
// left out of that scan.
inline constexpr size_t kMaxObjectsPerScan = 200000;
// Later siblings one cover test looks at at most.
inline constexpr size_t kMaxSiblingsPerCoverTest = 100000;

// How a build ended: whether it stopped at the object budget. What it
// reached is left in the scratch.
struct BuildResult {
  bool cutShort = false;
};

// Fills `tree` with the marked tree of the windows of `manager`; the root
// alone when it is null. The host's objects are walked in its own
// pre-order. Each node is marked as it is built: when the host gives it a
// page id or element id (asked anew), it and its ancestors are marked; its
// place (rectangle, stacking value) is read next. With a `lender` (the
// previous scan's tree, cleared after this one is built), each node whose
// object the lender holds at the same index borrows the lender's reference
// (VisibleTree::Lend).
BuildResult BuildTree(IReportWindowMgr* manager, VisibleTree& tree);
BuildResult BuildTree(IReportWindowMgr* manager, VisibleTree& tree, ScanScratch& scratch,
                      VisibleTree* lender = nullptr);
// Fills `tree` with the root and the marked subtree of `element` under it;
// returns that subtree's top, or null when `element` is null, hidden or
// not visible. Shown children are kept in host order; the others are
// dropped with their subtrees.
VisibleTreeNode* BuildNode(IHostElement* element, VisibleTree& tree);

// The element rectangles of a node's ancestors (the root excluded), folded
// so that the overlap with each of them is one test.
class AncestorBounds {
 public:
  void Add(const RECT& ancestor);
  // Whether `rect` overlaps every added rectangle separately by at least one
  // unit in both directions.
  bool OverlapsEach(const RECT& rect) const;

 private:
  bool any_ = false;
  bool allNonEmpty_ = true;
  int64_t maxLeft_ = 0;
  int64_t maxTop_ = 0;
  int64_t minRight_ = 0;
  int64_t minBottom_ = 0;
};

// A node's own rectangle is non-empty and overlaps each ancestor separately.
bool IsInsideAncestors(const RECT& own, const AncestorBounds& ancestors);
// A shown later sibling with a stacking value not above the element's own
// contains the element's whole rectangle. False for null.
bool IsCoveredBySibling(IHostElement* element);
bool IsCoveredBySibling(IHostElement* element, ScanScratch& scratch);

// Windows rectangle arithmetic: an empty intersection is all zero.
RECT IntersectRects(const RECT& a, const RECT& b);
bool RectsEqual(const RECT& a, const RECT& b);

// Prunes the built tree and fills `set` with the visible descendants of its
// root that do not lie wholly left of x = 0, in one pass over the nodes:
// marked nodes that lie outside an ancestor or are covered by a later
// sibling lose `visible` with their subtree. Rectangles and stacking values
// are the places the build read; the cover tests of one child list share
// their reads of the later siblings (SiblingCover), taken from the tree
// when the build read the list to its end. Of an object met twice the node
// met later wins.
void CollectVisible(VisibleTree& tree, VisibleSet& set);
void CollectVisible(VisibleTree& tree, VisibleSet& set, ScanScratch& scratch);

// One whole scan into `into`: build, mark, prune, collect. When the build
// stopped at the object budget, every entry of `previous` that the build did
// not reach is kept (copied into `into`), so that objects a short scan did
// not see are not taken for gone; what it reached is judged as always.
// `previous`'s tree lends its references to `into`'s (BuildTree): clear it
// before `into`, or Reclaim them.
void Scan(IReportWindowMgr* manager, VisibleScan& previous, VisibleScan& into,
          ScanScratch& scratch);

}  // namespace VisibleTreeHelper

// Pages and elements that left or entered between `oldSet` and `newSet`; an
// object whose unique id changed is both gone and new. An object with both
// ids counts as an element only. `diff`'s lists are refilled. `newSet` is
// collected from a tree built with `oldSet`'s tree as lender, or with none.
void DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet, VisibleSetDiff& diff);
VisibleSetDiff DiffVisibleSets(const VisibleSet& oldSet, const VisibleSet& newSet);

#endif
