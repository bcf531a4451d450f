// The elements of one item view's items. An item keeps its element, and so
// its identity, while its model index stays valid: an item scrolled out and
// back in is the same element, so the default once-only exposure holds.
// At most kMaxKept are kept (each is a persistent index the model updates
// on every change of its rows): beyond that the items seen longest ago are
// let go, so an item that comes back after thousands of others counts as
// new. Structural model changes re-key the cache; a model reset or a new
// model drops every element (the reporter may still hold some: they fail).
#ifndef TALLYHAWK_QT_ITEM_CACHE_H
#define TALLYHAWK_QT_ITEM_CACHE_H

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;

namespace tallyhawk::qt {

class ItemElement;
class Registry;

class ItemCache : public QObject {
 public:
  static constexpr size_t kMaxKept = 4096;

  ItemCache(QAbstractItemView* view, Registry* registry);
  ~ItemCache() override;

  QAbstractItemView* View() const { return view_.data(); }
  Registry* Owner() const { return registry_.data(); }

  // Recomputes the items in view (from the view's current geometry) and
  // returns the first, without an added reference; null when none.
  ItemElement* RefreshVisible();
  // The item after the one at `position` in the last refreshed list, null
  // at the end. `generation` tells whether `position` is still current.
  ItemElement* VisibleAfter(size_t position, uint64_t generation) const;
  uint64_t Generation() const { return generation_; }
  // How many item elements the cache holds.
  size_t Kept() const { return all_.size(); }
  // The element of the item at `index`, created when it has none; without
  // an added reference (the cache holds one while the index is valid).
  ItemElement* Element(const QModelIndex& index);

 private:
  void Watch(QAbstractItemModel* model);
  void DropAll();
  void Rekey();
  // Lets go of the items seen longest ago when more than kMaxKept are kept,
  // never one seen in the last two refreshes (the reporter's last scan).
  void Trim();

  QPointer<QAbstractItemView> view_;
  QPointer<Registry> registry_;
  QPointer<QAbstractItemModel> model_;
  std::vector<ItemElement*> all_;       // one reference each
  QHash<QModelIndex, ItemElement*> byIndex_;
  std::vector<ItemElement*> visible_;   // borrowed from all_
  uint64_t generation_ = 0;
  uint64_t refreshes_ = 0;
  bool rekey_ = false;
};

}  // namespace tallyhawk::qt

#endif
