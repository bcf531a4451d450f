/*
 * Keeps elements and item caches in maps keyed by object address and drops both entries when the
 * widget's destroyed signal arrives. Items registers the view as a widget too, so one signal
 * serves both maps. Cover questions are answered from a table of owned windows' frames, rebuilt on
 * the first question after InvalidateWindows.
 */
#include "registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QWidget>

#include "item_cache.h"
#include "widget_element.h"

namespace tallyhawk::qt {

Registry::Registry(const Options& options, QObject* parent) : QObject(parent), options_(options) {}

Registry::~Registry() {
  for (auto& [view, cache] : views_) delete cache;
  // Released, not deleted: an element that someone else still references outlives the registry.
  for (auto& [widget, element] : widgets_) element->Release();
}

void Registry::NotifyChanged(QWidget* view) {
  if (changeSink_) changeSink_(view);
}

WidgetElement* Registry::Widget(QWidget* widget) {
  if (!widget) return nullptr;
  if (WidgetElement* existing = ExistingWidget(widget)) return existing;
  auto* element = new WidgetElement(widget, this);
  widgets_.emplace(widget, element);
  // The captured pointer serves only as a map key. Forget must not call into it, because the
  // widget is already being destroyed.
  connect(widget, &QObject::destroyed, this, [this, widget] { Forget(widget); });
  return element;
}

WidgetElement* Registry::ExistingWidget(const QWidget* widget) const {
  const auto found = widgets_.find(widget);
  return found == widgets_.end() ? nullptr : found->second;
}

ItemCache* Registry::Items(QAbstractItemView* view) {
  const auto found = views_.find(view);
  if (found != views_.end()) {
    if (found->second->View() == view) return found->second;
    delete found->second;  // a view destroyed unseen; its address was reused
    views_.erase(found);
  }
  Widget(view);  // so that the cache goes when the view does
  auto* cache = new ItemCache(view, this);
  views_.emplace(view, cache);
  return cache;
}

QAbstractItemView* Registry::ViewOfViewport(const QWidget* widget) {
  auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
  // A view's scroll bars and headers can be its children too, hence the comparison with
  // viewport().
  if (!view || view->viewport() != widget || qobject_cast<QHeaderView*>(view)) return nullptr;
  return view;
}

void Registry::Forget(const QObject* widget) {
  InvalidateWindows();
  const auto cache = views_.find(widget);
  if (cache != views_.end()) {
    delete cache->second;
    views_.erase(cache);
  }
  const auto found = widgets_.find(widget);
  if (found == widgets_.end()) return;
  WidgetElement* element = found->second;
  // Erased before the release, so the map never holds an element whose last reference is gone.
  widgets_.erase(found);
  element->Release();
}

bool Registry::CoveredByOwnedWindow(const QWidget* widget) {
  if (!ownedWindowsValid_) RebuildOwnedWindows();
  const auto found = ownedWindows_.constFind(widget->window());
  if (found == ownedWindows_.constEnd()) return false;
  const QRect screen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
  // One window must cover the whole rectangle alone. If one dialog covers the left 60 of 100
  // pixels and another the right 60, the widget still counts as uncovered.
  for (const QRect& cover : *found) {
    if (cover.contains(screen)) return true;
  }
  return false;
}

void Registry::RebuildOwnedWindows() {
  ownedWindows_.clear();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->isMinimized() || top->windowType() == Qt::ToolTip) continue;
    const QRect frame = top->frameGeometry();
    // Climbs the whole chain of owners: a message box over a dialog over the main window is
    // recorded for both the dialog and the main window.
    for (QWidget* owner = top->parentWidget(); owner; owner = owner->window()->parentWidget()) {
      ownedWindows_[owner->window()].append(frame);
    }
  }
  ownedWindowsValid_ = true;
}

}  // namespace tallyhawk::qt
