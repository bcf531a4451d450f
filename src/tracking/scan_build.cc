// Building the visible tree of one scan from the report window manager's
// windows. Hidden objects are dropped with their subtrees while the tree is
// built; the walk keeps its own stack so tree depth costs no call depth.
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tallyhawk/tallyhawk.h"
#include "tracking/element_snapshot.h"
#include "tracking/visible_tree.h"

namespace VisibleTreeHelper {
namespace {

// The state of one build: which objects were met (an object met again ends
// the child list it reappears in) and how many were enumerated. Objects
// that were met but dropped stay referenced until the build ends, so their
// addresses cannot be reused by a new object during it.
class TreeBuilder {
 public:
  // `expected`: how many objects the build will likely meet, so that the
  // set of met objects need not grow while it walks.
  explicit TreeBuilder(size_t expected = 0) { seen_.reserve(expected); }

  std::shared_ptr<VisibleTreeNode> Build(HostElementRef element) {
    if (!element.get() || !Enumerate(element.get())) return nullptr;
    if (!IsShown(element.get())) {
      dropped_.push_back(std::move(element));
      return nullptr;
    }
    std::shared_ptr<VisibleTreeNode> top = MakeNode(std::move(element), lastIdentity_);
    std::vector<std::shared_ptr<VisibleTreeNode>> stack{top};
    while (!stack.empty()) {
      std::shared_ptr<VisibleTreeNode> node = std::move(stack.back());
      stack.pop_back();
      AddShownChildren(node);
      stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
    }
    return top;
  }

  bool Exhausted() const { return enumerated_ >= kMaxObjectsPerScan; }
  size_t enumerated() const { return enumerated_; }

 private:
  // Counts the object and records its identity; false when the object was
  // met before or the scan's budget is spent.
  bool Enumerate(IHostElement* element) {
    if (Exhausted()) return false;
    ++enumerated_;
    lastIdentity_ = HostIdentity(element);
    return seen_.insert(lastIdentity_).second;
  }

  std::shared_ptr<VisibleTreeNode> MakeNode(HostElementRef element, uintptr_t identity) {
    auto node = std::make_shared<VisibleTreeNode>();
    node->element = element.release();
    node->identity = identity;
    node->info = MakeElementInfo(node->element, identity);
    return node;
  }

  // Lists the children in host order first, then keeps the shown ones.
  void AddShownChildren(const std::shared_ptr<VisibleTreeNode>& parent) {
    listed_.clear();
    HostElementRef child = ReadFirstChild(parent->element);
    while (child.get() && Enumerate(child.get())) {
      HostElementRef next = ReadNextSibling(child.get());
      listed_.emplace_back(std::move(child), lastIdentity_);
      child = std::move(next);
    }
    parent->children.reserve(listed_.size());
    for (auto& [element, identity] : listed_) {
      if (!IsShown(element.get())) {
        dropped_.push_back(std::move(element));
        continue;
      }
      std::shared_ptr<VisibleTreeNode> node = MakeNode(std::move(element), identity);
      node->parent = parent;
      parent->children.push_back(std::move(node));
    }
  }

  std::unordered_set<uintptr_t> seen_;
  // The child list of the parent being expanded, kept to reuse its storage.
  std::vector<std::pair<HostElementRef, uintptr_t>> listed_;
  std::vector<HostElementRef> dropped_;
  size_t enumerated_ = 0;
  uintptr_t lastIdentity_ = 0;
};

}  // namespace

std::shared_ptr<VisibleTreeNode> BuildNode(IHostElement* element) {
  if (element) element->AddRef();
  return TreeBuilder().Build(HostElementRef(element));
}

std::shared_ptr<VisibleTreeNode> BuildTree() { return BuildTree(Ko_GetReportWindowMgr()); }

std::shared_ptr<VisibleTreeNode> BuildTree(IReportWindowMgr* manager) {
  auto root = std::make_shared<VisibleTreeNode>();
  root->info.name = u"root";
  // A scan meets about as many objects as the one before it. UI thread only.
  static size_t lastEnumerated = 0;
  TreeBuilder builder(lastEnumerated);
  for (LONG index = 0; manager && !builder.Exhausted(); ++index) {
    IHostElement* window = nullptr;
    if (manager->GetWindowAt(index, &window) != S_OK || !window) break;
    std::shared_ptr<VisibleTreeNode> subtree = builder.Build(HostElementRef(window));
    if (!subtree) continue;
    subtree->parent = root;
    root->children.push_back(std::move(subtree));
  }
  lastEnumerated = builder.enumerated();
  MarkIdentified(*root);
  PruneHidden(*root);
  return root;
}

}  // namespace VisibleTreeHelper
