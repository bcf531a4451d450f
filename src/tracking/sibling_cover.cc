// Cover tests over one shared reading of a child list. The children of a
// list are tested in host order, so each is looked for after the one before.
#include "tracking/sibling_cover.h"

#include <algorithm>

#include "tracking/visible_tree.h"

// Dropping `held_` releases the siblings, so the raw pointers in `chain_` must go with it.
// UINT32_MAX matches no parent index in use, which makes the next test read its list afresh.
void SiblingCover::Reset() {
  chain_.clear();
  held_.clear();
  addresses_.Clear();
  parent_ = UINT32_MAX;
  position_ = 0;
  looped_ = false;
}

bool SiblingCover::Holds(IHostElement* element) const {
  // `addresses_` is filled only once the chain outgrows kShortList; up to then the chain itself is
  // searched.
  if (chain_.size() > kShortList) return addresses_.Count(reinterpret_cast<uintptr_t>(element)) > 0;
  return std::any_of(chain_.begin(), chain_.end(),
                     [element](const Sibling& held) { return held.element == element; });
}

void SiblingCover::Read(IHostElement* first) {
  first->AddRef();
  held_.emplace_back(first);
  chain_.push_back(Sibling{first});
  // Held siblings keep their addresses, so a repeated one is a loop.
  while (chain_.size() < VisibleTreeHelper::kMaxObjectsPerScan) {
    HostElementRef next = ReadNextSibling(chain_.back().element);
    if (!next.get()) break;
    if (Holds(next.get())) {
      looped_ = true;
      break;
    }
    chain_.push_back(Sibling{next.get()});
    held_.push_back(std::move(next));
    // On crossing the limit the whole chain, newest sibling included, is added at once; after that
    // each new sibling adds only itself.
    if (chain_.size() == kShortList + 1)
      for (const Sibling& held : chain_) addresses_.Add(reinterpret_cast<uintptr_t>(held.element));
    else if (chain_.size() > kShortList + 1)
      addresses_.Add(reinterpret_cast<uintptr_t>(chain_.back().element));
  }
  // The first one's own values are read when it is tested.
  for (size_t at = 1; at < chain_.size(); ++at) {
    Sibling& sibling = chain_[at];
    sibling.shown = IsShown(sibling.element);
    // A sibling not shown keeps its order and rectangle unread, so nothing may use them without
    // checking `shown` first.
    if (!sibling.shown) continue;
    sibling.order = ReadStackOrder(sibling.element);
    sibling.rect = ReadRect(sibling.element);
  }
  FoldExtremes();
}

// Starts at the child being tested, since only later siblings can cover it. Places come from the
// tree, so no host calls are made and no references are taken here.
void SiblingCover::ReadTree(const VisibleTree& tree, uint32_t first) {
  for (uint32_t index = first; index != kNoNode; index = tree.node(index).nextSibling) {
    const NodePlace& place = tree.place(index);
    chain_.push_back(Sibling{tree.node(index).element, index, true, place.order, place.rect});
  }
  FoldExtremes();
}

// Runs backwards so that each entry holds the extremes of itself and all shown siblings after it:
// lefts of 10, 5 and 20 at positions 1 to 3 give minLeft 5, 5 and 20. Position 0 is left out
// because a test starts at position 1 or later.
void SiblingCover::FoldExtremes() {
  for (size_t at = chain_.size(); at-- > 1;) {
    Sibling& sibling = chain_[at];
    if (at + 1 < chain_.size()) {
      const Sibling& after = chain_[at + 1];
      sibling.minLeft = after.minLeft;
      sibling.minTop = after.minTop;
      sibling.maxRight = after.maxRight;
      sibling.maxBottom = after.maxBottom;
    }
    if (!sibling.shown) continue;
    sibling.minLeft = std::min<int64_t>(sibling.minLeft, sibling.rect.left);
    sibling.minTop = std::min<int64_t>(sibling.minTop, sibling.rect.top);
    sibling.maxRight = std::max<int64_t>(sibling.maxRight, sibling.rect.right);
    sibling.maxBottom = std::max<int64_t>(sibling.maxBottom, sibling.rect.bottom);
  }
}

bool SiblingCover::CoveredAfter(LONG order, const RECT& own) const {
  const size_t first = position_ + 1;
  if (first >= chain_.size()) return false;
  // A sibling that contains a non-empty rectangle reaches at least as far in
  // each direction.
  const Sibling& later = chain_[first];
  // Passing proves nothing yet, as the extremes may come from different siblings and ignore
  // stacking order; failing rules out every later sibling at once.
  if (later.minLeft > own.left || later.minTop > own.top || later.maxRight < own.right ||
      later.maxBottom < own.bottom)
    return false;
  const size_t end = std::min(chain_.size(), first + VisibleTreeHelper::kMaxSiblingsPerCoverTest);
  for (size_t at = first; at < end; ++at) {
    const Sibling& sibling = chain_[at];
    // Equal order and equal edges count as covering.
    if (sibling.shown && order >= sibling.order && sibling.rect.left <= own.left &&
        sibling.rect.top <= own.top && sibling.rect.right >= own.right &&
        sibling.rect.bottom >= own.bottom)
      return true;
  }
  return false;
}

// `position_` only moves forward, so the children of one parent must be tested in list order.
bool SiblingCover::IsCovered(uint32_t parent, IHostElement* element, const RECT& own,
                             ScanScratch& scratch) {
  if (!element) return false;
  if (parent != parent_) {
    Reset();
    parent_ = parent;
    Read(element);
  }
  while (position_ < chain_.size() && chain_[position_].element != element) ++position_;
  // In a loop A, B, C, A the siblings after C are A and B, which the chain's tail lacks, so the
  // element walks on its own.
  if (looped_ || position_ >= chain_.size())
    return VisibleTreeHelper::IsCoveredBySibling(element, scratch);
  const Sibling& self = chain_[position_];
  // Read leaves the first entry's order unread, and that of any sibling not shown.
  const LONG order = position_ > 0 && self.shown ? self.order : ReadStackOrder(element);
  return CoveredAfter(order, own);
}

// The tested children of one list come in tree order, so each is found
// after the one before.
bool SiblingCover::IsCoveredInTree(const VisibleTree& tree, uint32_t parent, uint32_t index,
                                   const RECT& own, ScanScratch& scratch) {
  if (parent != parent_) {
    Reset();
    parent_ = parent;
    ReadTree(tree, index);
  }
  while (position_ < chain_.size() && chain_[position_].index != index) ++position_;
  if (position_ >= chain_.size())
    return VisibleTreeHelper::IsCoveredBySibling(tree.node(index).element, scratch);
  // Unlike Read, ReadTree fills in the first entry's order too.
  return CoveredAfter(chain_[position_].order, own);
}
