/*
 * Presents one widget to the reporter as a node in a tree of elements. GetFirstChild and
 * GetNextSibling walk that tree through WidgetChildFrom, which obtains the elements from the
 * registry; at the viewport of an item view the walk turns to item elements. Ids, parameters and
 * policies live in the widget's dynamic properties, not in the element, so values set through the
 * public API and through this interface are the same ones.
 */
#include "widget_element.h"

#include <QAbstractItemView>

#include "bstr_text.h"
#include "item_cache.h"
#include "item_element.h"
#include "params_text.h"
#include "properties.h"
#include "registry.h"

namespace tallyhawk::qt {

namespace {

// The part of the widget that shows through the chain of its ancestors'
// rectangles, as Qt clips it, in the widget's own coordinates; empty when
// none does.
QRect VisibleArea(const QWidget* widget) {
  // The area moves into each ancestor's coordinates, is clipped there, and finally moves back by
  // the summed offset. A widget 100 wide at x = 80 in a window 120 wide is clipped to 80..119,
  // which returns as x = 0, width 40. Only a window can lack a parent, so parentWidget() is not
  // null inside the loop.
  QRect area = widget->rect();
  QPoint offset(0, 0);
  for (const QWidget* at = widget; !at->isWindow(); at = at->parentWidget()) {
    offset += at->pos();
    area.translate(at->pos());
    area &= at->parentWidget()->rect();
    if (area.isEmpty()) return QRect();
  }
  return area.translated(-offset);
}

}  // namespace

// A child that is hidden or drawn nowhere (outside what shows of its
// parent, such as a tile scrolled out of its viewport) is not listed: the
// reporter would drop it at once, and a scan that walks siblings would
// otherwise pay for every one of them.
IHostElement* WidgetChildFrom(Registry* registry, const QWidget* parent, qsizetype from) {
  const QObjectList& children = parent->children();
  QRect shown;
  bool shownKnown = false;
  for (qsizetype i = from; i < children.size(); ++i) {
    // children() also lists layouts and other plain objects, which the cast below must not reach.
    if (!children[i]->isWidgetType()) continue;
    auto* child = static_cast<QWidget*>(children[i]);
    if (child->isWindow() || child->isHidden()) continue;
    // Worked out once per call, and only when a candidate child turns up, since it climbs the
    // whole chain of ancestors.
    if (!shownKnown) {
      shown = VisibleArea(parent);
      shownKnown = true;
    }
    // Both rectangles are in the parent's coordinates, so they compare directly.
    if (!child->geometry().intersects(shown)) continue;
    WidgetElement* element = registry->Widget(child);
    // The registry hands out its element without adding a reference; this one belongs to the
    // caller.
    element->AddRef();
    return element;
  }
  return nullptr;
}

HRESULT NativeWindowId(const QWidget* widget, LONG* id) {
  // internalWinId() is 0 until the window has a native handle; never force one.
  const WId native = widget->window()->internalWinId();
  if (native == 0) return S_FALSE;
  *id = static_cast<LONG>(native);
  return S_OK;
}

WidgetElement::WidgetElement(QWidget* widget, Registry* registry)
    : widget_(widget), registry_(registry) {}

// The reporter may hold an element after either the widget or the registry is gone, so both are
// checked. The helpers that use these pointers rely on their callers having asked first.
bool WidgetElement::Alive() const { return widget_ && registry_; }

bool WidgetElement::IdsFromObjectNames() const { return registry_->options().idsFromObjectNames; }

qsizetype WidgetElement::IndexInParent() const {
  const QObject* parent = widget_->parent();
  if (!parent) return -1;
  const QObjectList& siblings = parent->children();
  // Deleting an earlier sibling moves a widget from position 5 to 4, and raise() reorders siblings
  // too. The hint then names another child or lies past the end, and a full search replaces it.
  if (indexHint_ >= siblings.size() || siblings[indexHint_] != widget_) {
    indexHint_ = siblings.indexOf(widget_.data());
  }
  return indexHint_;
}

HRESULT WidgetElement::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return text::Write(name, properties::Name(widget_, IdsFromObjectNames()));
}

HRESULT WidgetElement::GetNextSibling(IHostElement** next) {
  if (!next) return E_POINTER;
  if (!Alive()) return E_FAIL;
  if (widget_->isWindow()) return S_FALSE;  // windows are listed by the window manager
  const qsizetype index = IndexInParent();
  if (index < 0) return S_FALSE;
  // S_OK does not by itself mean that a sibling was found: when there is none, *next is left as it
  // was. GetFirstChild behaves the same way.
  if (IHostElement* found = WidgetChildFrom(registry_, widget_->parentWidget(), index + 1)) {
    *next = found;
  }
  return S_OK;
}

HRESULT WidgetElement::GetFirstChild(IHostElement** child) {
  if (!child) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // In the viewport of an item view the visible items come first; the viewport's child widgets are
  // listed from here only when no item is visible.
  if (QAbstractItemView* view = Registry::ViewOfViewport(widget_)) {
    if (ItemElement* first = registry_->Items(view)->RefreshVisible()) {
      first->AddRef();
      *child = first;
      return S_OK;
    }
  }
  if (IHostElement* found = WidgetChildFrom(registry_, widget_, 0)) *child = found;
  return S_OK;
}

HRESULT WidgetElement::GetHidden(LONG* hidden) {
  // Alive() is asked a second time because arguments are evaluated before the call, and isHidden()
  // on a destroyed widget would dereference null. A child whose parent is hidden, but which was
  // not hidden itself, gives 0 here.
  return WriteValue<LONG>(Alive(), hidden, Alive() && widget_->isHidden() ? 1 : 0);
}

HRESULT WidgetElement::GetVisible(LONG* visible) {
  if (!visible) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // The cover test comes last, as it may rebuild the registry's window table and is needed only
  // for a widget that passes the others.
  const bool shown = widget_->isVisible() && !widget_->window()->isMinimized() &&
                     !VisibleArea(widget_).isEmpty() && !registry_->CoveredByOwnedWindow(widget_);
  *visible = shown ? 1 : 0;
  return S_OK;
}

HRESULT WidgetElement::GetPageId(BSTR* pageId) {
  if (!pageId) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return text::Write(pageId, properties::PageId(widget_, IdsFromObjectNames()));
}

HRESULT WidgetElement::GetRect(RECT* rect) {
  if (!rect) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // Coordinates are relative to the top-level window, whose own corner is 0, 0. Right and bottom
  // are exclusive: a widget 30 wide at x = 10 spans 10 to 40.
  const QPoint topLeft = widget_->isWindow() ? QPoint(0, 0) : widget_->mapTo(widget_->window(), QPoint(0, 0));
  *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + widget_->width(), topLeft.y() + widget_->height()};
  return S_OK;
}

HRESULT WidgetElement::GetWindowId(LONG* id) {
  if (!id) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return NativeWindowId(widget_, id);
}

// The child at index 3 gets -3 and so ranks above its sibling at index 1 with -1. Windows use
// their registration number instead.
HRESULT WidgetElement::GetStackOrder(LONG* order) {
  if (!order) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // Later children paint over earlier ones, and a lower value is on top.
  *order = widget_->isWindow() ? windowOrder_ : static_cast<LONG>(-IndexInParent());
  return S_OK;
}

// Appends without looking for the key: setting a to 1 and then to 2 gives "a=1&a=2".
HRESULT WidgetElement::SetParam(LONG_PTR first, LONG_PTR second) {
  if (!Alive()) return E_FAIL;
  const QString current = properties::String(widget_, kParamsProperty);
  setParams(widget_, params::Appended(current, text::FromWord(first), text::FromWord(second)));
  return S_OK;
}

HRESULT WidgetElement::ClearParams() {
  if (!Alive()) return E_FAIL;
  // The property stays set, as an empty string, and the next SetParam starts without a leading
  // "&".
  setParams(widget_, QStringLiteral(""));
  return S_OK;
}

HRESULT WidgetElement::GetParams(BSTR* params) {
  if (!params) return E_POINTER;
  if (!Alive()) return E_FAIL;
  const QString own = properties::String(widget_, kParamsProperty);
  const bool fromNames = IdsFromObjectNames();
  // A window, or a widget without an element id, reports only its own text and gets no page added.
  if (properties::ElementId(widget_, fromNames).isEmpty() || widget_->isWindow()) {
    return text::Write(params, own);
  }
  // The search starts at the parent, so a page id on the widget itself is not used. With own text
  // "k=v" and a parent whose page id is "main", the result is "k=v&pgid=main".
  const QString page = properties::EnclosingPageId(widget_->parentWidget(), fromNames);
  return text::Write(params, params::WithPage(own, page));
}

// A property that was never set gives 0 with success, not an error.
HRESULT WidgetElement::GetInt(const char* property, LONG* out) const {
  return WriteValue<LONG>(Alive(), out, Alive() ? properties::Int(widget_, property) : 0);
}

HRESULT WidgetElement::SetInt(const char* property, LONG value) {
  if (!Alive()) return E_FAIL;
  widget_->setProperty(property, static_cast<int>(value));
  return S_OK;
}

HRESULT WidgetElement::SetText(const char* property, BSTR value) {
  if (!Alive()) return E_FAIL;
  widget_->setProperty(property, text::FromBstr(value));
  return S_OK;
}

HRESULT WidgetElement::SetPageId(BSTR pageId) { return SetText(kPageIdProperty, pageId); }
HRESULT WidgetElement::GetClickPolicy(LONG* policy) { return GetInt(kClickPolicyProperty, policy); }
HRESULT WidgetElement::SetClickPolicy(LONG policy) { return SetInt(kClickPolicyProperty, policy); }
HRESULT WidgetElement::GetExposurePolicy(LONG* policy) {
  return GetInt(kExposurePolicyProperty, policy);
}
HRESULT WidgetElement::SetExposurePolicy(LONG policy) {
  return SetInt(kExposurePolicyProperty, policy);
}
HRESULT WidgetElement::GetExposureEndPolicy(LONG* policy) {
  return GetInt(kExposureEndPolicyProperty, policy);
}
HRESULT WidgetElement::SetExposureEndPolicy(LONG policy) {
  return SetInt(kExposureEndPolicyProperty, policy);
}

// Unlike the page and element ids, this one is never derived from the objectName.
HRESULT WidgetElement::GetUniqueId(BSTR* uniqueId) {
  if (!uniqueId) return E_POINTER;
  if (!Alive()) return E_FAIL;
  return text::Write(uniqueId, properties::String(widget_, kUniqueIdProperty));
}
HRESULT WidgetElement::SetUniqueId(BSTR uniqueId) { return SetText(kUniqueIdProperty, uniqueId); }

HRESULT WidgetElement::GetElementId(BSTR* elementId) {
  if (!elementId) return E_POINTER;
  if (!Alive()) return E_FAIL;
  // A window has an element id only if one was set, since its objectName can serve only as a page
  // id.
  return text::Write(elementId, properties::ElementId(widget_, IdsFromObjectNames()));
}
HRESULT WidgetElement::SetElementId(BSTR elementId) { return SetText(kElementIdProperty, elementId); }

HRESULT WidgetElement::GetCreatesPage(LONG* flag) { return GetInt(kCreatesPageProperty, flag); }
// The number is stored as given, whereas the public setCreatesPage stores only 1 or 0. The same
// holds for SetSkipAsCreator.
HRESULT WidgetElement::SetCreatesPage(LONG flag) { return SetInt(kCreatesPageProperty, flag); }
HRESULT WidgetElement::GetSkipAsCreator(LONG* flag) { return GetInt(kSkipAsCreatorProperty, flag); }
HRESULT WidgetElement::SetSkipAsCreator(LONG flag) { return SetInt(kSkipAsCreatorProperty, flag); }

}  // namespace tallyhawk::qt
