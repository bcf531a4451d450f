/*
 * Answers the host's questions about one item by asking the model and the view at the time of the
 * call; only its place in the cache's list is stored. Getters reject a null pointer first, then a
 * dead item, and S_FALSE means there is no value and the out-parameter is untouched. A walk over
 * siblings follows the cache's list and then passes to the viewport's child widgets.
 */
#include "item_element.h"

#include <QAbstractItemView>

#include "bstr_text.h"
#include "item_cache.h"
#include "params_text.h"
#include "properties.h"
#include "registry.h"
#include "tallyhawk/qt/tallyhawk_qt.h"
#include "widget_element.h"

namespace tallyhawk::qt {

ItemElement::ItemElement(QAbstractItemView* view, ItemCache* cache, const QModelIndex& index)
    : view_(view), cache_(cache), index_(index) {}

bool ItemElement::Alive() const {
  // A model the view has dropped may live on and keep the index valid, so the index must also
  // belong to the view's present model.
  return view_ && cache_ && index_.isValid() && index_.model() == view_->model();
}

HRESULT ItemElement::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return text::Write(name, index_.data(Qt::DisplayRole).toString());
}

// After the items in view come the viewport's own child widgets.
HRESULT ItemElement::GetNextSibling(IHostElement** next) {
  if (!next) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // With another generation, position_ refers to a list that was cleared or rebuilt and could
  // point at a different item.
  if (cache_->Generation() != generation_) return S_FALSE;  // no longer listed in view
  if (ItemElement* item = cache_->VisibleAfter(position_, generation_)) {
    item->AddRef();
    *next = item;
    return S_OK;
  }
  // When no widget child follows either, the result is S_OK with `*next` as the caller set it.
  if (IHostElement* widget = WidgetChildFrom(cache_->Owner(), view_->viewport(), 0)) *next = widget;
  return S_OK;
}

HRESULT ItemElement::GetFirstChild(IHostElement** child) {
  if (!child) return E_POINTER;
  return Alive() ? S_FALSE : E_FAIL;
}

HRESULT ItemElement::GetHidden(LONG* hidden) { return WriteValue<LONG>(Alive(), hidden, 0); }

HRESULT ItemElement::GetVisible(LONG* visible) {
  // Arguments are evaluated before WriteValue checks anything, so Alive() is tested here as well
  // to keep a null view_ from being used. The answer is about the viewport, not about whether this
  // item is scrolled into it.
  return WriteValue<LONG>(Alive(), visible, Alive() && view_->viewport()->isVisible() ? 1 : 0);
}

HRESULT ItemElement::GetPageId(BSTR* pageId) {
  if (!pageId) return E_POINTER;
  return Alive() ? S_FALSE : E_FAIL;
}

HRESULT ItemElement::GetRect(RECT* rect) {
  if (!rect) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // visualRect is relative to the viewport, while the result is relative to the window, with right
  // and bottom exclusive. An item at (0, 40) sized 200 by 20, in a viewport at (10, 30), gives 10,
  // 70, 210, 90.
  const QRect item = view_->visualRect(index_);
  const QPoint topLeft = view_->viewport()->mapTo(view_->window(), item.topLeft());
  *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + item.width(), topLeft.y() + item.height()};
  return S_OK;
}

HRESULT ItemElement::GetWindowId(LONG* id) {
  if (!id) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return NativeWindowId(view_, id);
}

// Above every widget child of the viewport (those have values of 0 and
// below), so a widget child covers the items under it.
HRESULT ItemElement::GetStackOrder(LONG* order) { return WriteValue<LONG>(Alive(), order, 1); }

HRESULT ItemElement::GetParams(BSTR* params) {
  if (!params) return E_POINTER;
  if (!Alive()) return E_FAIL;
  const QString own = index_.data(ParamsRole).toString();
  // If the registry is gone, object names are not used as ids.
  const bool fromNames = cache_->Owner() && cache_->Owner()->options().idsFromObjectNames;
  return text::Write(params, params::WithPage(own, properties::EnclosingPageId(view_, fromNames)));
}

HRESULT ItemElement::GetRoleText(int role, BSTR* out) const {
  if (!out) return E_POINTER;
  if (!Alive()) return E_FAIL;
  const QVariant value = index_.data(role);
  // A role that holds an empty string still counts as a value; only an unset role gives S_FALSE.
  return value.isValid() ? text::Write(out, value.toString()) : S_FALSE;
}

HRESULT ItemElement::GetRoleInt(int role, LONG* out) const {
  if (!out) return E_POINTER;
  if (!Alive()) return E_FAIL;
  bool ok = false;
  const int value = index_.data(role).toInt(&ok);
  // A role that is missing or not a number still returns S_OK but writes nothing, so the caller's
  // preset value stands. A string "3" is converted to 3.
  if (ok) *out = value;
  return S_OK;
}

HRESULT ItemElement::GetUniqueId(BSTR* uniqueId) { return GetRoleText(UniqueIdRole, uniqueId); }
HRESULT ItemElement::GetElementId(BSTR* elementId) { return GetRoleText(ElementIdRole, elementId); }
HRESULT ItemElement::GetClickPolicy(LONG* policy) { return GetRoleInt(ClickPolicyRole, policy); }
HRESULT ItemElement::GetExposurePolicy(LONG* policy) {
  return GetRoleInt(ExposurePolicyRole, policy);
}
HRESULT ItemElement::GetExposureEndPolicy(LONG* policy) {
  return GetRoleInt(ExposureEndPolicyRole, policy);
}
HRESULT ItemElement::GetCreatesPage(LONG* flag) { return WriteValue<LONG>(Alive(), flag, 0); }
HRESULT ItemElement::GetSkipAsCreator(LONG* flag) { return WriteValue<LONG>(Alive(), flag, 0); }

// An item's ids and policies belong to its model; the reporter's setters
// cannot change them.
HRESULT ItemElement::SetPageId(BSTR) { return E_NOTIMPL; }
HRESULT ItemElement::SetParam(LONG_PTR, LONG_PTR) { return E_NOTIMPL; }
HRESULT ItemElement::ClearParams() { return E_NOTIMPL; }
HRESULT ItemElement::SetClickPolicy(LONG) { return E_NOTIMPL; }
HRESULT ItemElement::SetExposurePolicy(LONG) { return E_NOTIMPL; }
HRESULT ItemElement::SetExposureEndPolicy(LONG) { return E_NOTIMPL; }
HRESULT ItemElement::SetUniqueId(BSTR) { return E_NOTIMPL; }
HRESULT ItemElement::SetElementId(BSTR) { return E_NOTIMPL; }
HRESULT ItemElement::SetCreatesPage(LONG) { return E_NOTIMPL; }
HRESULT ItemElement::SetSkipAsCreator(LONG) { return E_NOTIMPL; }

}  // namespace tallyhawk::qt
