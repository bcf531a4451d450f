// The storage of one scan's tree and set. A tree hands out nodes from fixed
// chunks and refills them on the next use, so their strings keep their
// capacity; the references to host objects are released when it is
// cleared.
#include "tracking/visible_tree.h"

#include <algorithm>

#include "tracking/element_snapshot.h"

VisibleTree::VisibleTree() { Clear(); }

VisibleTree::~VisibleTree() {
  for (size_t index = 0; index < size_; ++index) {
    VisibleTreeNode& held = node(static_cast<uint32_t>(index));
    if (held.element) held.element->Release();
  }
}

void VisibleTree::Clear() {
  // Each element is taken out of its node before it is released: a host may
  // call back into the reporter from Release.
  for (size_t index = 0; index < size_; ++index) {
    VisibleTreeNode& held = node(static_cast<uint32_t>(index));
    if (IHostElement* element = std::exchange(held.element, nullptr)) element->Release();
  }
  size_ = 0;
  windows_.clear();
  VisibleTreeNode& top = Append(nullptr, 0, kNoNode);
  ClearElementInfo(top.info);
  top.info.name = u"root";
}

size_t VisibleTree::ChildCount(const VisibleTreeNode& parent) const {
  return &parent == &root() ? windows_.size() : parent.childCount;
}

uint32_t VisibleTree::ChildIndex(const VisibleTreeNode& parent, size_t position) const {
  if (&parent == &root()) return windows_[position];
  return parent.firstChild + static_cast<uint32_t>(position);
}

VisibleTreeNode& VisibleTree::Append(IHostElement* element, uintptr_t identity, uint32_t parent) {
  if (size_ == chunks_.size() * kChunk)
    chunks_.push_back(std::make_unique<VisibleTreeNode[]>(kChunk));
  const auto index = static_cast<uint32_t>(size_++);
  VisibleTreeNode& added = node(index);
  added.element = element;
  added.identity = identity;
  added.marked = 0;
  added.visible = 1;
  added.parent = parent;
  added.firstChild = 0;
  added.childCount = 0;
  if (parent == 0) {
    windows_.push_back(index);
  } else if (parent != kNoNode) {
    VisibleTreeNode& up = node(parent);
    if (up.childCount == 0) up.firstChild = index;
    ++up.childCount;
  }
  return added;
}

VisibleTreeNode& VisibleTree::AppendCopy(const VisibleTreeNode& original) {
  if (original.element) original.element->AddRef();
  VisibleTreeNode& copy = Append(original.element, original.identity, kNoNode);
  // Reached only after a scan cut short; the copy overwrites every field.
  copy.info = original.info;
  copy.marked = original.marked;
  copy.visible = original.visible;
  return copy;
}

VisibleKind KindOf(const ElementInfo& info) {
  if (!info.elementId.empty()) return VisibleKind::kElement;
  if (!info.pageId.empty()) return VisibleKind::kPage;
  return VisibleKind::kNone;
}

VisibleTreeNode* VisibleSet::Find(uintptr_t identity) const {
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), identity,
      [](const VisibleEntry& entry, uintptr_t key) { return entry.identity < key; });
  return found != entries_.end() && found->identity == identity ? found->node : nullptr;
}

void VisibleSet::Put(VisibleTreeNode* node) {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), node->identity,
      [](const VisibleEntry& entry, uintptr_t key) { return entry.identity < key; });
  if (at != entries_.end() && at->identity == node->identity) {
    *at = VisibleEntry{node->identity, node, KindOf(node->info)};
    return;
  }
  entries_.insert(at, VisibleEntry{node->identity, node, KindOf(node->info)});
}
