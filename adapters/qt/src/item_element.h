// The IHostElement of one item of an item view: a child of the view's
// viewport, its rectangle from visualRect, its ids and policies from model
// roles. The index is persistent; once it is invalid (row removed, model
// reset or destroyed) or the view is gone, every getter fails.
#ifndef TALLYHAWK_QT_ITEM_ELEMENT_H
#define TALLYHAWK_QT_ITEM_ELEMENT_H

#include <QPersistentModelIndex>
#include <QPointer>

#include "element_base.h"

class QAbstractItemView;

namespace tallyhawk::qt {

class ItemCache;

class ItemElement final : public ElementBase {
 public:
  ItemElement(QAbstractItemView* view, ItemCache* cache, const QModelIndex& index);

  QModelIndex Index() const { return index_; }
  // Where the item stands in its cache's list of items in view, and the
  // cache's refresh that listed it.
  void SetPosition(size_t position, uint64_t generation, uint64_t refresh) {
    position_ = position;
    generation_ = generation;
    lastSeen_ = refresh;
  }
  uint64_t LastSeen() const { return lastSeen_; }

  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override;
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override;
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) override;
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) override;
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) override;
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override;
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) override;
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) override;
  HRESULT STDMETHODCALLTYPE ClearParams() override;
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* params) override;
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* uniqueId) override;
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR uniqueId) override;
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* elementId) override;
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR elementId) override;
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG flag) override;
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG flag) override;

 private:
  bool Alive() const override;
  HRESULT GetRoleText(int role, BSTR* out) const;
  HRESULT GetRoleInt(int role, LONG* out) const;

  QPointer<QAbstractItemView> view_;
  QPointer<ItemCache> cache_;
  QPersistentModelIndex index_;
  size_t position_ = 0;
  uint64_t generation_ = 0;
  uint64_t lastSeen_ = 0;
};

}  // namespace tallyhawk::qt

#endif
