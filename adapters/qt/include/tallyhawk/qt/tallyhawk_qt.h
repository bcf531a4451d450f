// A ready host for Qt Widgets applications: every QWidget becomes an
// IHostElement on demand, items of item views become elements of their
// viewport, and one event filter on the application turns Qt's events into
// the reporter's host events. Everything here runs on the GUI thread.
//
//   tallyhawk::qt::Options options;
//   options.mainWindows = {"main"};
//   options.channel = &myChannel;
//   tallyhawk::qt::attach(&app, options);
//   tallyhawk::qt::setPageId(homePage, "home");
//   tallyhawk::qt::setElementId(tile, "tile");
#ifndef TALLYHAWK_QT_TALLYHAWK_QT_H
#define TALLYHAWK_QT_TALLYHAWK_QT_H

#include <QString>
#include <QStringList>

#include "tallyhawk/tallyhawk.h"

class QApplication;
class QWidget;

namespace tallyhawk::qt {

// Dynamic property names the adapter reads on every widget. Strings for the
// ids and the parameter string ("k=v&k2=v2"), integers for the rest.
inline constexpr char kPageIdProperty[] = "tallyhawk_pgid";
inline constexpr char kElementIdProperty[] = "tallyhawk_eid";
inline constexpr char kUniqueIdProperty[] = "tallyhawk_uid";
inline constexpr char kParamsProperty[] = "tallyhawk_params";
inline constexpr char kClickPolicyProperty[] = "tallyhawk_click";
inline constexpr char kExposurePolicyProperty[] = "tallyhawk_exposure";
inline constexpr char kExposureEndPolicyProperty[] = "tallyhawk_exposure_end";
inline constexpr char kCreatesPageProperty[] = "tallyhawk_creates_page";
inline constexpr char kSkipAsCreatorProperty[] = "tallyhawk_skip_creator";

// Model roles an item view's model answers for each item: strings for the
// ids and parameters, integers for the policies. An item without an element
// id is not reported.
enum ItemRole : int {
  ElementIdRole = 0x0100 + 0x7A40,  // Qt::UserRole + 0x7A40
  UniqueIdRole,
  ParamsRole,
  ClickPolicyRole,
  ExposurePolicyRole,
  ExposureEndPolicyRole,
};

void setPageId(QWidget* widget, const QString& pageId);
void setElementId(QWidget* widget, const QString& elementId);
void setUniqueId(QWidget* widget, const QString& uniqueId);
void setParams(QWidget* widget, const QString& params);
void setClickPolicy(QWidget* widget, int policy);
void setExposurePolicy(QWidget* widget, int policy);
void setExposureEndPolicy(QWidget* widget, int policy);
void setCreatesPage(QWidget* widget, bool createsPage);
void setSkipAsCreator(QWidget* widget, bool skip);

struct Options {
  // objectNames of the windows that count as main windows (visits, app in
  // and out) and of the windows excluded from visits and activation.
  QStringList mainWindows;
  QStringList excludedWindows;
  // Base name of the reporter's settings file; empty keeps the reporter's.
  QString settingsName;
  // Receives every event on the reporter's worker thread; null keeps the
  // channel already set. Not owned; it must outlive the process's reporter.
  IReportChannel* channel = nullptr;
  // Period of the tick host event; a tick that follows more than 1500 ms of
  // quiet rescans, so periods above that rescan on every tick. 0: no tick.
  int tickIntervalMs = 2000;
  // An approximation for programs that set no properties: a widget without
  // an element id property uses its objectName as element id, a top-level
  // window without a page id property uses its objectName as page id (its
  // class name when it has no objectName, which also names the window).
  // Names Qt gives its own parts ("qt_...") are never element ids.
  bool idsFromObjectNames = false;
};

// Connects the process's reporter to `app`: registers and announces its
// windows (also those already shown), forwards changes, clicks and ticks,
// and runs the reporter's timers in the event loop. Returns false when `app`
// is null, the calling thread is not the application's or not the
// reporter's UI thread (the thread that first called Ko_GetTallyhawk), the
// reporter cannot be built, or the adapter is already attached (the first
// attachment stays). Detaches itself when the application quits or is
// destroyed.
bool attach(QApplication* app, const Options& options);

// What the adapter has cost the GUI thread since the process started: time
// inside the reporter's handling of host events (which includes the scans a
// tick or a shown window starts) and inside the reporter's timers (the armed
// rescans, the settings flush). Monotonic clock, nanoseconds.
struct Costs {
  qint64 hostEventNs = 0;
  quint64 hostEvents = 0;
  qint64 timerNs = 0;
  quint64 timerRuns = 0;
  qint64 longestTimerNs = 0;
};
Costs costs();

// Detaches now: reports the visible windows hidden and closed, unsubscribes
// the reporter and waits up to `limitMs` for delivery. Harmless when not
// attached or when called from another thread than the application's.
void detach(uint32_t limitMs = 2000);

}  // namespace tallyhawk::qt

#endif
