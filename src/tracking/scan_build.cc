// Building the visible tree of one scan from the report window manager's
// windows. Hidden objects are dropped with their subtrees while the tree is
// built; the walk keeps its own stack so tree depth costs no call depth.
//
// Cycles are caught by the ancestors alone: a child that is the node whose
// list it is in or one of its ancestors ends that list there, as does a
// child already met in the same list (a looping sibling chain). An object
// under two parents is therefore walked under each; the object budget
// bounds what a host can make of that.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace VisibleTreeHelper {
namespace {

// Child lists up to this long are searched in place for a repeat; longer
// ones by hash.
constexpr size_t kShortList = 16;
constexpr uint32_t kNoSet = UINT32_MAX;

// The state of one build over the scratch storage. Objects that were met
// but dropped stay referenced until the build ends, so their addresses
// cannot be reused by a new object during it.
//
// The walk is the host's own pre-order: an object is counted, tested,
// given its node and examined when its previous sibling's subtree is done,
// and its next sibling is asked for once its own subtree is. Each open
// child list is one Listing, and the lists open are those of the node's
// ancestors, which is the path a cycle is looked for on.
class TreeBuilder {
 public:
  TreeBuilder(VisibleTree& tree, ScanScratch& scratch, VisibleTree* lender = nullptr)
      : tree_(tree), s_(scratch), lender_(lender) {
    s_.pathIds.Clear();
    s_.listings.clear();
    s_.listMembers.clear();
    s_.reached.clear();
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;
  ~TreeBuilder() {
    s_.listings.clear();
    s_.dropped.clear();
  }

  // Builds the subtree of `element` under the root, after the windows built
  // before; null when the object is null, over budget, not shown or
  // `repeated` says it was met already.
  template <typename Repeated>
  VisibleTreeNode* Build(HostElementRef element, Repeated repeated) {
    if (!element.get() || !Enumerate(element.get())) return nullptr;
    if (repeated(lastIdentity_)) {
      Meet(std::move(element), lastIdentity_);
      return nullptr;
    }
    if (!IsShown(element.get())) {
      Drop(std::move(element), lastIdentity_);
      return nullptr;
    }
    const uint32_t top = AddNode(std::move(element), lastIdentity_, 0, lastWindow_);
    lastWindow_ = top;
    Expand(top);
    while (!s_.listings.empty()) {
      ScanScratch::Listing& listing = s_.listings.back();
      if (!listing.next.get()) {
        Close(true);
        continue;
      }
      HostElementRef child = std::move(listing.next);
      if (!Enumerate(child.get())) {
        Abandon();
        break;
      }
      if (s_.pathIds.Count(lastIdentity_) > 0 || !Join(listing, lastIdentity_)) {
        Meet(std::move(child), lastIdentity_);
        Close(false);
        continue;
      }
      if (!IsShown(child.get())) {
        listing.next = ReadNextSibling(child.get());
        Drop(std::move(child), lastIdentity_);
        continue;
      }
      const uint32_t index = AddNode(std::move(child), lastIdentity_, listing.owner, listing.last);
      listing.last = index;
      Expand(index);
    }
    return &tree_.node(top);
  }

  bool Exhausted() const { return enumerated_ >= kMaxObjectsPerScan; }

 private:
  // Counts the object and takes its identity; false when the scan's budget
  // is spent.
  bool Enumerate(IHostElement* element) {
    if (Exhausted()) return false;
    ++enumerated_;
    lastIdentity_ = HostIdentity(element);
    return true;
  }

  // An object met again where it would close a loop: it was met, and
  // nothing beneath it was examined here.
  void Meet(HostElementRef element, uintptr_t identity) {
    s_.dropped.push_back(std::move(element));
    s_.reached.push_back({identity, false});
  }

  // An object not shown: nothing beneath it can be visible.
  void Drop(HostElementRef element, uintptr_t identity) {
    s_.dropped.push_back(std::move(element));
    s_.reached.push_back({identity, true});
  }

  // A node for a shown object, after `previous`, its parent's last child so
  // far.
  uint32_t AddNode(HostElementRef element, uintptr_t identity, uint32_t parent, uint32_t previous) {
    tree_.Append(element.release(), identity, parent, previous);
    return static_cast<uint32_t>(tree_.size() - 1);
  }

  // Examines the node, then opens its child list, or, when it has no
  // children, goes on to its next sibling.
  void Expand(uint32_t index) {
    Examine(index);
    VisibleTreeNode& node = tree_.node(index);
    HostElementRef first = ReadFirstChild(node.element);
    if (!first.get()) {
      node.listedWhole = true;
      ContinueAfter(index);
      return;
    }
    s_.pathIds.Add(node.identity);
    s_.listings.push_back({index, kNoNode, static_cast<uint32_t>(s_.listMembers.size()), kNoSet,
                           0, std::move(first)});
  }

  // The node's snapshot, then the two reads of marking (marking stops at the
  // first ancestor already marked), then its place for the pruning and
  // collecting walk, read while the object is at hand. When the lender's node at the same index
  // holds the same object (a steady scan), it lends its reference and the
  // one the build took goes back now, so the lender's clearing need not
  // visit the object again; the unique ids are compared here for the
  // comparison of the two sets.
  void Examine(uint32_t index) {
    VisibleTreeNode& node = tree_.node(index);
    const uint32_t parent = node.parent;
    const uintptr_t identity = node.identity;
    tree_.ReadSnapshot(node);
    if (HasPageOrElementId(node.element)) {
      node.marked = 1;
      for (uint32_t up = parent; up != kNoNode && !tree_.node(up).marked; up = tree_.node(up).parent)
        tree_.node(up).marked = 1;
    }
    tree_.place(index) = NodePlace{ReadRect(node.element), ReadStackOrder(node.element)};
    if (lender_ && lender_->Lend(index, node.element, identity)) {
      // Only objects with an id are compared by unique id.
      node.sameAsLender =
          KindOf(node) != VisibleKind::kNone && node.SameUniqueId(lender_->node(index));
      node.element->Release();
    }
  }

  // Node `index`'s subtree is done: the list it is in goes on with its next
  // sibling.
  void ContinueAfter(uint32_t index) {
    if (s_.listings.empty()) return;
    s_.listings.back().next = ReadNextSibling(tree_.node(index).element);
  }

  // Enters `identity` into the list's members: false when the list holds it
  // already, so the list has looped.
  bool Join(ScanScratch::Listing& listing, uintptr_t identity) {
    ++listing.read;
    if (listing.wideSet != kNoSet) return s_.wideLists[listing.wideSet].Add(identity) == 0;
    std::vector<uintptr_t>& members = s_.listMembers;
    const auto from = members.begin() + listing.membersFrom;
    if (std::find(from, members.end(), identity) != members.end()) return false;
    members.push_back(identity);
    if (members.size() - listing.membersFrom <= kShortList) return true;
    if (wideUsed_ == s_.wideLists.size()) s_.wideLists.emplace_back();
    IdentityCounts& set = s_.wideLists[wideUsed_];
    set.Clear();
    for (size_t at = listing.membersFrom; at < members.size(); ++at) set.Add(members[at]);
    members.resize(listing.membersFrom);
    listing.wideSet = static_cast<uint32_t>(wideUsed_++);
    return true;
  }

  // The last open list ended `atEnd` of the host's list or where it looped:
  // it was read whole, and its owner's list goes on after the owner.
  void Close(bool atEnd) {
    const ScanScratch::Listing& listing = s_.listings.back();
    const uint32_t owner = listing.owner;
    VisibleTreeNode& node = tree_.node(owner);
    node.listedWhole = true;
    node.listedToEnd = atEnd && listing.read <= kMaxSiblingsPerCoverTest;
    Forget(listing);
    s_.listings.pop_back();
    ContinueAfter(owner);
  }

  // The budget is spent: every open list stays unread from here on.
  void Abandon() {
    while (!s_.listings.empty()) {
      Forget(s_.listings.back());
      s_.listings.pop_back();
    }
  }

  void Forget(const ScanScratch::Listing& listing) {
    s_.pathIds.Remove(tree_.node(listing.owner).identity);
    if (listing.wideSet != kNoSet) --wideUsed_;
    s_.listMembers.resize(std::min<size_t>(s_.listMembers.size(), listing.membersFrom));
  }

  VisibleTree& tree_;
  ScanScratch& s_;
  VisibleTree* lender_;
  size_t enumerated_ = 0;
  uintptr_t lastIdentity_ = 0;
  uint32_t lastWindow_ = kNoNode;
  size_t wideUsed_ = 0;  // sets of wideLists in use by open lists
};

}  // namespace

VisibleTreeNode* BuildNode(IHostElement* element, VisibleTree& tree) {
  tree.Clear();
  ScanScratch scratch;
  if (element) element->AddRef();
  TreeBuilder builder(tree, scratch);
  return builder.Build(HostElementRef(element), [](uintptr_t) { return false; });
}

BuildResult BuildTree(IReportWindowMgr* manager, VisibleTree& tree) {
  ScanScratch scratch;
  return BuildTree(manager, tree, scratch);
}

// A window the manager lists twice is built once, at its first index.
BuildResult BuildTree(IReportWindowMgr* manager, VisibleTree& tree, ScanScratch& scratch,
                      VisibleTree* lender) {
  tree.Clear();
  BuildResult result;
  {
    TreeBuilder builder(tree, scratch, lender);
    IdentityCounts& windows = scratch.windowIds;
    windows.Clear();
    for (LONG index = 0; manager && !builder.Exhausted(); ++index) {
      IHostElement* window = nullptr;
      if (manager->GetWindowAt(index, &window) != S_OK || !window) break;
      builder.Build(HostElementRef(window), [&windows](uintptr_t identity) {
        return windows.Add(identity) > 0;
      });
    }
    result.cutShort = builder.Exhausted();
  }
  return result;
}

}  // namespace VisibleTreeHelper
