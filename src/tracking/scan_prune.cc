// The pruning rules: a marked object is shown only when it overlaps each of
// its ancestors and no later sibling covers it.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tracking/element_snapshot.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

namespace VisibleTreeHelper {
namespace {

int64_t Width(const RECT& rect) { return int64_t{rect.right} - rect.left; }
int64_t Height(const RECT& rect) { return int64_t{rect.bottom} - rect.top; }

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
  ScanScratch scratch;
  return IsCoveredBySibling(element, scratch);
}

bool IsCoveredBySibling(IHostElement* element, ScanScratch& scratch) {
  if (!element) return false;
  const RECT own = ReadRect(element);
  const LONG order = ReadStackOrder(element);
  // Siblings stay referenced during the walk, so a repeated address is a
  // repeated object: the list has looped.
  std::vector<HostElementRef>& walked = scratch.siblings;
  IdentityCounts& met = scratch.siblingAddresses;
  walked.clear();
  met.Clear();
  met.Add(reinterpret_cast<uintptr_t>(element));
  bool covered = false;
  HostElementRef sibling = ReadNextSibling(element);
  while (sibling.get() && walked.size() < kMaxSiblingsPerCoverTest &&
         met.Add(reinterpret_cast<uintptr_t>(sibling.get())) == 0) {
    if (CanCover(sibling.get(), order) &&
        RectsEqual(IntersectRects(own, ReadRect(sibling.get())), own)) {
      covered = true;
      break;
    }
    HostElementRef next = ReadNextSibling(sibling.get());
    walked.push_back(std::move(sibling));
    sibling = std::move(next);
  }
  walked.clear();
  return covered;
}

}  // namespace VisibleTreeHelper
