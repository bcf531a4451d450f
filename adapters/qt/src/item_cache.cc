/*
 * Maps a view's items to elements and keeps an ordered list of those in view. RefreshVisible
 * rebuilds that list and VisibleAfter steps through it. Structural model signals only set a flag,
 * and the next Element or RefreshVisible call does the re-keying. The generation grows whenever
 * the list is cleared, which makes positions from earlier lists invalid.
 */
#include "item_cache.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include "item_element.h"
#include "registry.h"
#include "visible_items.h"

#include <algorithm>
#include <unordered_set>

namespace tallyhawk::qt {

ItemCache::ItemCache(QAbstractItemView* view, Registry* registry) : view_(view), registry_(registry) {
  auto changed = [this] {
    if (registry_ && view_) registry_->NotifyChanged(view_);
  };
  // Scrolling alters which items are in view without any signal from the model.
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, changed);
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, changed);
}

ItemCache::~ItemCache() { DropAll(); }

void ItemCache::Watch(QAbstractItemModel* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  DropAll();
  model_ = model;
  if (!model) return;
  auto structural = [this] {
    // Only marks the cache, so a hundred inserts before the next lookup cost one Rekey.
    rekey_ = true;
    if (registry_ && view_) registry_->NotifyChanged(view_);
  };
  auto reset = [this] {
    DropAll();
    if (registry_ && view_) registry_->NotifyChanged(view_);
  };
  connect(model, &QAbstractItemModel::modelReset, this, reset);
  connect(model, &QAbstractItemModel::layoutChanged, this, structural);
  connect(model, &QAbstractItemModel::rowsInserted, this, structural);
  connect(model, &QAbstractItemModel::rowsRemoved, this, structural);
  connect(model, &QAbstractItemModel::rowsMoved, this, structural);
  connect(model, &QAbstractItemModel::columnsInserted, this, structural);
  connect(model, &QAbstractItemModel::columnsRemoved, this, structural);
  connect(model, &QAbstractItemModel::columnsMoved, this, structural);
  connect(model, &QAbstractItemModel::dataChanged, this, [this] {
    if (registry_ && view_) registry_->NotifyChanged(view_);
  });
}

void ItemCache::DropAll() {
  ++generation_;
  // The list and the hash borrow their pointers from all_, so they are emptied before the
  // references go.
  visible_.clear();
  byIndex_.clear();
  for (ItemElement* element : all_) element->Release();
  all_.clear();
  rekey_ = false;
}

// Persistent indexes follow their items through inserts and moves; the hash
// is keyed by plain indexes, so it is rebuilt, and items whose index died
// are let go.
void ItemCache::Rekey() {
  ++generation_;
  visible_.clear();
  byIndex_.clear();
  std::vector<ItemElement*> kept;
  for (ItemElement* element : all_) {
    const QModelIndex index = element->Index();
    // An item at row 3 with two rows inserted above it is filed under row 5 here. If two elements
    // share an index, the first keeps it.
    if (index.isValid() && !byIndex_.contains(index)) {
      byIndex_.insert(index, element);
      kept.push_back(element);
    } else {
      element->Release();
    }
  }
  all_.swap(kept);
  rekey_ = false;
}

ItemElement* ItemCache::Element(const QModelIndex& index) {
  if (view_ && view_->model() != model_) Watch(view_->model());
  if (rekey_) Rekey();
  if (ItemElement* existing = byIndex_.value(index)) return existing;
  // The element's initial reference becomes the cache's own, given back in DropAll, Rekey or Trim.
  auto* element = new ItemElement(view_, this, index);
  all_.push_back(element);
  byIndex_.insert(index, element);
  return element;
}

ItemElement* ItemCache::RefreshVisible() {
  if (!view_) return nullptr;
  if (view_->model() != model_) Watch(view_->model());
  if (rekey_) Rekey();
  ++generation_;
  ++refreshes_;
  visible_.clear();
  for (const QModelIndex& index : VisibleItems(view_)) {
    ItemElement* element = Element(index);
    // Set before the push, so the size equals the slot the element is about to take.
    element->SetPosition(visible_.size(), generation_, refreshes_);
    visible_.push_back(element);
  }
  Trim();
  return visible_.empty() ? nullptr : visible_.front();
}

void ItemCache::Trim() {
  if (all_.size() <= kMaxKept) return;
  // Down to three quarters, so that trimming is rare.
  std::vector<ItemElement*> byAge(all_);
  std::sort(byAge.begin(), byAge.end(),
            [](const ItemElement* a, const ItemElement* b) { return a->LastSeen() < b->LastSeen(); });
  // The target is 4096 * 3 / 4 = 3072, so with 5000 kept the excess is 1928.
  size_t excess = all_.size() - kMaxKept * 3 / 4;
  std::unordered_set<const ItemElement*> dropped;
  for (ItemElement* element : byAge) {
    // With refreshes_ at 10, elements seen in refresh 9 or 10 stay, even if the cache then remains
    // above its limit. The order is by age, so the first such element ends the search.
    if (excess == 0 || element->LastSeen() + 1 >= refreshes_) break;
    dropped.insert(element);
    --excess;
  }
  std::vector<ItemElement*> kept;
  for (ItemElement* element : all_) {
    if (!dropped.count(element)) {
      kept.push_back(element);
      continue;
    }
    byIndex_.remove(element->Index());
    element->Release();
  }
  all_.swap(kept);
}

ItemElement* ItemCache::VisibleAfter(size_t position, uint64_t generation) const {
  // Adding to the position rather than subtracting from the size avoids wrapping below zero on an
  // empty list.
  if (generation != generation_ || position + 1 >= visible_.size()) return nullptr;
  return visible_[position + 1];
}

}  // namespace tallyhawk::qt
