// Building the visible tree of one scan from the report window manager's
// windows. Hidden objects are dropped with their subtrees while the tree is
// built; the walk keeps its own stack so tree depth costs no call depth.
//
// Cycles are caught by the ancestors alone: a child that is the node being
// expanded or one of its ancestors ends the child list there, as does a
// child already met in the same list (a looping sibling chain). An object
// under two parents is therefore walked under each; the object budget
// bounds what a host can make of that.
#include <utility>

#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace VisibleTreeHelper {
namespace {

// Children of a listing asked for ahead of the host's answers.
constexpr size_t kListAhead = 16;

// The state of one build over the scratch storage. Objects that were met
// but dropped stay referenced until the build ends, so their addresses
// cannot be reused by a new object during it.
class TreeBuilder {
 public:
  TreeBuilder(VisibleTree& tree, ScanScratch& scratch, VisibleTree* lender = nullptr)
      : tree_(tree), s_(scratch), lender_(lender) {
    s_.pathIds.Clear();
    s_.path.clear();
    s_.reached.clear();
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;
  ~TreeBuilder() {
    s_.dropped.clear();
    s_.listed.clear();
  }

  // Builds the subtree of `element` under the root; null when the object
  // is null, over budget, not shown or `repeated` says it was met already.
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
    const uint32_t top = AddNode(std::move(element), lastIdentity_, 0);
    s_.pending.clear();
    s_.pending.push_back(top);
    while (!s_.pending.empty()) {
      const uint32_t index = s_.pending.back();
      s_.pending.pop_back();
      LeaveUntil(tree_.node(index).parent);
      Examine(index);
      AddShownChildren(index);
      const VisibleTreeNode& node = tree_.node(index);
      for (uint32_t k = node.childCount; k > 0; --k) s_.pending.push_back(node.firstChild + k - 1);
    }
    while (!s_.path.empty()) LeavePath();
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

  // A node for a shown object; it is examined when the walk reaches it.
  uint32_t AddNode(HostElementRef element, uintptr_t identity, uint32_t parent) {
    tree_.Append(element.release(), identity, parent);
    return static_cast<uint32_t>(tree_.size() - 1);
  }

  // The node's snapshot, then the two reads of marking; marking stops at the
  // first ancestor already marked. Nodes are examined in the walk's order,
  // parents before children and each subtree before the next sibling's, so
  // the host is read in the order its objects come in the tree. When the
  // lender's node at the same index holds the same object (a steady scan),
  // it lends its reference and the one the build took goes back now, so the
  // lender's clearing need not visit the object again; the unique ids are
  // compared here for the comparison of the two sets.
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
    if (lender_ && lender_->Lend(index, node.element, identity)) {
      // Only objects with an id are compared by unique id.
      node.sameAsLender =
          KindOf(node) != VisibleKind::kNone && node.SameUniqueId(lender_->node(index));
      node.element->Release();
    }
  }

  // The nodes expanded since `parent` are not ancestors of its children:
  // they leave the path.
  void LeaveUntil(uint32_t parent) {
    while (!s_.path.empty() && s_.path.back() != parent) LeavePath();
  }

  // Makes `index`, whose parent ends the path, its last node. Only a node
  // with a first child joins: a node without children has none to check
  // against it.
  void EnterPath(uint32_t index) {
    s_.path.push_back(index);
    s_.pathIds.Add(tree_.node(index).identity);
  }

  void LeavePath() {
    s_.pathIds.Remove(tree_.node(s_.path.back()).identity);
    s_.path.pop_back();
  }

  // The lender's node at `parent`'s index when it holds the same object:
  // its children are the ones this listing is likely to meet, in order.
  const VisibleTreeNode* LastListing(uint32_t parent) const {
    if (!lender_ || parent >= lender_->size()) return nullptr;
    const VisibleTreeNode& before = lender_->node(parent);
    return before.element && before.element == tree_.node(parent).element ? &before : nullptr;
  }

  // Asks for the object of the last listing's child at `position` before
  // the host names it. Each child is named only by its previous sibling, so
  // without the hint a listing waits for its objects one after another.
  void ListAhead(const VisibleTreeNode* before, size_t position) const {
    if (before && position < before->childCount) lender_->PrefetchElement(before->firstChild + position);
  }

  // Lists the children in host order first, then keeps the shown ones. The
  // list ends at the budget, at an ancestor, or at a child it already holds;
  // a list that did not end at the budget was read whole.
  void AddShownChildren(uint32_t parent) {
    const VisibleTreeNode* before = LastListing(parent);
    for (size_t position = 0; position < kListAhead; ++position) ListAhead(before, position);
    HostElementRef child = ReadFirstChild(tree_.node(parent).element);
    if (!child.get()) {
      tree_.node(parent).listedWhole = true;
      return;
    }
    EnterPath(parent);
    s_.listed.clear();
    s_.listIds.Clear();
    bool whole = true;
    while (child.get()) {
      if (!Enumerate(child.get())) {
        whole = false;
        break;
      }
      if (s_.pathIds.Count(lastIdentity_) > 0 || s_.listIds.Add(lastIdentity_) > 0) {
        Meet(std::move(child), lastIdentity_);
        break;
      }
      ListAhead(before, s_.listed.size() + kListAhead);
      HostElementRef next = ReadNextSibling(child.get());
      s_.listed.emplace_back(std::move(child), lastIdentity_);
      child = std::move(next);
    }
    if (whole) tree_.node(parent).listedWhole = true;
    for (auto& [element, identity] : s_.listed) {
      if (!IsShown(element.get())) {
        Drop(std::move(element), identity);
        continue;
      }
      AddNode(std::move(element), identity, parent);
    }
  }

  VisibleTree& tree_;
  ScanScratch& s_;
  VisibleTree* lender_;
  size_t enumerated_ = 0;
  uintptr_t lastIdentity_ = 0;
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
