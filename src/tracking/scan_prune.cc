// Marking and pruning the visible tree: a marked object is shown only when
// it overlaps each of its ancestors and no later sibling covers it. The
// walks keep their own stacks; marking is linear because it stops at the
// first ancestor already marked.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tracking/element_snapshot.h"
#include "tracking/visible_tree.h"

namespace VisibleTreeHelper {
namespace {

int64_t Width(const RECT& rect) { return int64_t{rect.right} - rect.left; }
int64_t Height(const RECT& rect) { return int64_t{rect.bottom} - rect.top; }

void MarkWithAncestors(VisibleTreeNode& node) {
  node.marked = 1;
  for (auto up = node.parent.lock(); up && !up->marked; up = up->parent.lock()) up->marked = 1;
}

bool HasId(IHostElement* element) {
  return !ReadPageId(element).empty() || !ReadElementId(element).empty();
}

// A sibling that takes part in covering: shown, and not stacked above.
bool CanCover(IHostElement* sibling, LONG ownOrder) {
  return IsShown(sibling) && ownOrder >= ReadStackOrder(sibling);
}

}  // namespace

void AncestorBounds::Add(const RECT& ancestor) {
  allNonEmpty_ = allNonEmpty_ && Width(ancestor) >= 1 && Height(ancestor) >= 1;
  maxLeft_ = any_ ? std::max<int64_t>(maxLeft_, ancestor.left) : ancestor.left;
  maxTop_ = any_ ? std::max<int64_t>(maxTop_, ancestor.top) : ancestor.top;
  minRight_ = any_ ? std::min<int64_t>(minRight_, ancestor.right) : ancestor.right;
  minBottom_ = any_ ? std::min<int64_t>(minBottom_, ancestor.bottom) : ancestor.bottom;
  any_ = true;
}

// The intersection with one ancestor a is at least one unit wide exactly
// when rect.right - a.left, a.right - rect.left, a's width and rect's width
// are all at least one; over all ancestors that is a test of the extremes.
bool AncestorBounds::OverlapsEach(const RECT& rect) const {
  if (!any_) return true;
  if (Width(rect) < 1 || Height(rect) < 1 || !allNonEmpty_) return false;
  return rect.right - maxLeft_ >= 1 && minRight_ - rect.left >= 1 &&
         rect.bottom - maxTop_ >= 1 && minBottom_ - rect.top >= 1;
}

bool IsInsideAncestors(const RECT& own, const AncestorBounds& ancestors) {
  if (Width(own) <= 0 || Height(own) <= 0) return false;
  return ancestors.OverlapsEach(own);
}

RECT IntersectRects(const RECT& a, const RECT& b) {
  const RECT cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) return RECT{0, 0, 0, 0};
  return cut;
}

bool RectsEqual(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsCoveredBySibling(IHostElement* element) {
  if (!element) return false;
  const RECT own = ReadRect(element);
  const LONG order = ReadStackOrder(element);
  // Siblings stay referenced during the walk, so a repeated address is a
  // repeated object: the list has looped.
  std::vector<HostElementRef> walked;
  std::unordered_set<IHostElement*> met{element};
  HostElementRef sibling = ReadNextSibling(element);
  while (sibling.get() && walked.size() < kMaxSiblingsPerCoverTest &&
         met.insert(sibling.get()).second) {
    if (CanCover(sibling.get(), order) && RectsEqual(IntersectRects(own, ReadRect(sibling.get())), own))
      return true;
    HostElementRef next = ReadNextSibling(sibling.get());
    walked.push_back(std::move(sibling));
    sibling = std::move(next);
  }
  return false;
}

void MarkIdentified(VisibleTreeNode& root) {
  std::vector<VisibleTreeNode*> stack{&root};
  while (!stack.empty()) {
    VisibleTreeNode* node = stack.back();
    stack.pop_back();
    for (const auto& child : node->children) {
      if (child->element && HasId(child->element)) MarkWithAncestors(*child);
      stack.push_back(child.get());
    }
  }
}

void ClearVisible(VisibleTreeNode& node) {
  std::vector<VisibleTreeNode*> stack{&node};
  while (!stack.empty()) {
    VisibleTreeNode* current = stack.back();
    stack.pop_back();
    current->visible = 0;
    for (const auto& child : current->children) stack.push_back(child.get());
  }
}

// Only marked, visible nodes are tested; the children of any other node are
// unmarked or already cleared, so the walk does not descend there.
void PruneHidden(VisibleTreeNode& root) {
  std::vector<std::pair<VisibleTreeNode*, AncestorBounds>> stack;
  for (auto child = root.children.rbegin(); child != root.children.rend(); ++child)
    stack.emplace_back(child->get(), AncestorBounds());
  while (!stack.empty()) {
    auto [node, bounds] = std::move(stack.back());
    stack.pop_back();
    if (!node->element || !node->marked || !node->visible) continue;
    const RECT own = ReadRect(node->element);
    if (!IsInsideAncestors(own, bounds) || IsCoveredBySibling(node->element)) {
      ClearVisible(*node);
      continue;
    }
    bounds.Add(own);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.emplace_back(child->get(), bounds);
  }
}

}  // namespace VisibleTreeHelper
