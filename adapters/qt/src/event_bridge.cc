/*
 * Turns application-wide Qt events into host events fired through the framework. eventFilter lets
 * a few event types through, has OnWindowEvent keep the table of registered windows up to date,
 * then hands what is left to Clicked or Changed if the widget's window is registered. Changes
 * reported by the registry join the same Changed path. The filter returns false throughout, so Qt
 * still delivers each event to its receiver.
 */
#include "event_bridge.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

#include "change_carrier.h"
#include "host_framework.h"
#include "item_cache.h"
#include "item_element.h"
#include "properties.h"
#include "registry.h"
#include "tallyhawk/qt/tallyhawk_qt.h"
#include "widget_element.h"

namespace tallyhawk::qt {

EventBridge::EventBridge(Registry* registry, HostFramework* framework, QObject* parent)
    : QObject(parent), registry_(registry), framework_(framework), carrier_(new ChangeCarrier) {
  framework_->AddRef();
  registry_->SetChangeSink([this](QWidget* view) { Changed(view); });
}

EventBridge::~EventBridge() {
  // The sink's lambda holds this bridge, so it is cleared before anything is released. No closed
  // events are fired here; ReleaseWindows has to run earlier for the reporter to hear of them.
  registry_->SetChangeSink(nullptr);
  for (auto& [window, element] : registered_) element->Release();
  carrier_->Release();
  framework_->Release();
}

// Menus, tool tips and other popups are transient parts of the window that
// opened them, not windows of their own.
bool EventBridge::IsTrackedWindowType(const QWidget* window) {
  switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

void EventBridge::AdoptShownWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Skipping registered windows keeps a second call from announcing them shown again.
    if (window->isVisible() && IsTrackedWindowType(window) && !registered_.count(window)) {
      OnWindowShown(window);
    }
  }
}

void EventBridge::ReleaseWindows() {
  // OnWindowGone erases from registered_, which would invalidate the iterator of a loop over the
  // map itself, so the loop runs over a copy.
  const auto windows = registered_;
  for (const auto& [window, element] : windows) {
    if (element->Widget() && element->Widget()->isVisible()) {
      framework_->Fire(TALLYHAWK_EVENT_WINDOW_HIDDEN, element);
    }
    OnWindowGone(const_cast<QWidget*>(window));
  }
}

bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
  // An application filter is called for every event of the thread, so the types of no interest
  // leave before any widget lookup.
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::MouseButtonRelease:
      break;
    default:
      return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A window's own show, hide, close and moves are window events; within
  // its own coordinates a moved window changed nothing.
  if (widget->isWindow() && OnWindowEvent(widget, event)) return false;
  // A popup is its own window() and is not registered, so what happens inside it goes no further
  // than this.
  if (!registered_.count(widget->window())) return false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      Clicked(widget, static_cast<QMouseEvent*>(event));
      break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
      // Layouts, timers and other children that are not widgets do not count as a change.
      if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) Changed(widget);
      break;
    case QEvent::Close:
    case QEvent::WindowStateChange:
      break;
    default:
      Changed(widget);
      break;
  }
  return false;
}

bool EventBridge::OnWindowEvent(QWidget* window, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      registry_->InvalidateWindows();
      // A mark left by an earlier close must not turn the next plain hide into a close.
      closing_.remove(window);
      if (IsTrackedWindowType(window)) OnWindowShown(window);
      return true;
    case QEvent::Hide:
      registry_->InvalidateWindows();
      if (const auto found = registered_.find(window); found != registered_.end()) {
        framework_->Fire(TALLYHAWK_EVENT_WINDOW_HIDDEN, found->second);
        // Without a close before it, a hide leaves the window registered, and showing it again
        // fires only the shown event.
        if (closing_.remove(window)) OnWindowGone(window);
      }
      return true;
    case QEvent::Close:
      // Only a close that is accepted hides the window; the hide finishes it.
      if (registered_.count(window)) closing_.insert(window);
      return true;
    case QEvent::Move:
      registry_->InvalidateWindows();
      return true;
    // False lets eventFilter go on: a resize is then also reported as a change inside the window,
    // while a state change ends there.
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      registry_->InvalidateWindows();
      return false;
    default:
      return false;
  }
}

// Show, hide and show again fires registered, shown, hidden, shown: registration and the window
// order are settled once, at the first show. The entry is in the map before the first event fires,
// so a call that comes back in from the sink finds it.
void EventBridge::OnWindowShown(QWidget* window) {
  WidgetElement* element = registry_->Widget(window);
  if (!registered_.count(window)) {
    element->AddRef();
    element->SetWindowOrder(registry_->NextWindowOrder());
    registered_.emplace(window, element);
    // Covers a window deleted without a close. By then only its QObject part is left, so the
    // pointer serves just as a key and for the disconnect.
    connect(window, &QObject::destroyed, this, [this, window] {
      closing_.remove(window);
      OnWindowGone(window);
    });
    framework_->Fire(TALLYHAWK_EVENT_WINDOW_REGISTERED, element);
  }
  framework_->Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, element);
}

// Both an accepted close and the later destruction can lead here; the first call erases the entry
// and the second returns early. The reference is released last because the element must outlive
// the closed event.
void EventBridge::OnWindowGone(QWidget* window) {
  const auto found = registered_.find(window);
  if (found == registered_.end()) return;
  WidgetElement* element = found->second;
  registered_.erase(found);
  disconnect(window, &QObject::destroyed, this, nullptr);
  framework_->Fire(TALLYHAWK_EVENT_WINDOW_CLOSED, element);
  element->Release();
}

void EventBridge::Changed(QWidget* widget) {
  if (!widget || !registered_.count(widget->window())) return;
  // A widget without an id is reported through the shared carrier, so the registry is not asked
  // for an element of its own.
  if (!properties::ElementId(widget, registry_->options().idsFromObjectNames).isEmpty()) {
    framework_->Fire(TALLYHAWK_EVENT_ELEMENT_CHANGED, registry_->Widget(widget));
  } else {
    framework_->Fire(TALLYHAWK_EVENT_ELEMENT_CHANGED, carrier_);
  }
}

// A release inside the widget that got the press is a click. Qt hands the
// same release to each parent in turn while none accepts it; it is one click.
void EventBridge::Clicked(QWidget* widget, const QMouseEvent* event) {
  // The release is remembered before the position is tested. If a 100 pixel wide button gets a
  // release at x = 120, it is no click, and the copies Qt passes on to the parents carry the same
  // timestamp and stop here too. The flag is needed because 0 could be a real timestamp.
  if (haveLastRelease_ && event->timestamp() == lastReleaseTimestamp_) return;
  haveLastRelease_ = true;
  lastReleaseTimestamp_ = event->timestamp();
  const QPoint position = event->position().toPoint();
  if (!widget->rect().contains(position)) return;
  IHostElement* target = ClickTarget(widget, position);
  framework_->Fire(TALLYHAWK_EVENT_ELEMENT_CLICKED, target);
  target->Release();
}

// The innermost item or widget under the pointer that has an element id,
// else the widget itself (a click still asks for a rescan). With a
// reference for the caller.
IHostElement* EventBridge::ClickTarget(QWidget* widget, QPoint position) {
  const bool fromNames = registry_->options().idsFromObjectNames;
  QPoint at = position;
  for (QWidget* current = widget; current; current = current->parentWidget()) {
    // indexAt expects viewport coordinates, and `at` is in those of `current` at each step of the
    // walk.
    if (QAbstractItemView* view = Registry::ViewOfViewport(current)) {
      const QModelIndex index = view->indexAt(at);
      if (index.isValid() && !index.data(ElementIdRole).toString().isEmpty()) {
        ItemElement* item = registry_->Items(view)->Element(index);
        item->AddRef();
        return item;
      }
    }
    if (!properties::ElementId(current, fromNames).isEmpty()) {
      WidgetElement* element = registry_->Widget(current);
      element->AddRef();
      return element;
    }
    // Stops at the window, so a click in a dialog is not credited to the window that owns it.
    if (current->isWindow()) break;
    // For a child placed at (20, 30), a click at (5, 5) becomes (25, 35) in its parent.
    at = current->mapToParent(at);
  }
  WidgetElement* element = registry_->Widget(widget);
  element->AddRef();
  return element;
}

}  // namespace tallyhawk::qt
