// The event filter on the application: turns Qt's events into the
// reporter's host events. Top-level windows are registered when first shown
// and announced shown, hidden and closed; changes inside a registered window
// and clicks on elements are forwarded. Runs on the GUI thread; the
// application filter sees only objects of that thread.
#ifndef TALLYHAWK_QT_EVENT_BRIDGE_H
#define TALLYHAWK_QT_EVENT_BRIDGE_H

#include <QObject>
#include <QSet>
#include <unordered_map>

#include "tallyhawk/host.h"

class QMouseEvent;
class QWidget;

namespace tallyhawk::qt {

class ChangeCarrier;
class HostFramework;
class Registry;
class WidgetElement;

class EventBridge : public QObject {
 public:
  EventBridge(Registry* registry, HostFramework* framework, QObject* parent);
  ~EventBridge() override;

  // Registers and announces the windows that are visible already.
  void AdoptShownWindows();
  // Announces every registered window hidden (when shown) and closed.
  void ReleaseWindows();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool IsTrackedWindowType(const QWidget* window);
  // True when the event was a window event and nothing more.
  bool OnWindowEvent(QWidget* window, QEvent* event);
  void OnWindowShown(QWidget* window);
  void OnWindowGone(QWidget* window);
  void Changed(QWidget* widget);
  void Clicked(QWidget* widget, const QMouseEvent* event);
  IHostElement* ClickTarget(QWidget* widget, QPoint position);

  Registry* registry_;
  HostFramework* framework_;
  ChangeCarrier* carrier_;  // one reference
  // Registered windows, each element with a reference of the bridge.
  std::unordered_map<const QWidget*, WidgetElement*> registered_;
  QSet<const QWidget*> closing_;
  quint64 lastReleaseTimestamp_ = 0;
  bool haveLastRelease_ = false;
};

}  // namespace tallyhawk::qt

#endif
