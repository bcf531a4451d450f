// The adapter's elements: one per widget, created on demand and kept while
// the widget lives, and one item cache per item view. Also answers which
// parts of a window its own dialogs cover. GUI thread only.
#ifndef TALLYHAWK_QT_REGISTRY_H
#define TALLYHAWK_QT_REGISTRY_H

#include <QHash>
#include <QObject>
#include <QRect>
#include <QVector>
#include <functional>
#include <unordered_map>

#include "tallyhawk/qt/tallyhawk_qt.h"

class QAbstractItemView;

namespace tallyhawk::qt {

class ItemCache;
class WidgetElement;

class Registry : public QObject {
 public:
  // Told about changes that Qt reports as signals rather than events (a view
  // scrolled, its model reset); the argument is the view.
  using ChangeSink = std::function<void(QWidget* view)>;

  Registry(const Options& options, QObject* parent);
  ~Registry() override;

  const Options& options() const { return options_; }
  void SetChangeSink(ChangeSink sink) { changeSink_ = std::move(sink); }
  void NotifyChanged(QWidget* view);

  // The widget's element, without an added reference (the registry holds
  // one until the widget is destroyed); null for null.
  WidgetElement* Widget(QWidget* widget);
  // The element if one exists already; never creates.
  WidgetElement* ExistingWidget(const QWidget* widget) const;
  // The item cache of a view; created on first use, dropped with the view.
  ItemCache* Items(QAbstractItemView* view);
  // The item view whose viewport `widget` is, else null. Header views are
  // not item views here: their sections are no content.
  static QAbstractItemView* ViewOfViewport(const QWidget* widget);

  // True when a visible window owned by `widget`'s window (a dialog, a tool
  // window, transitively) contains the widget's whole screen rectangle.
  bool CoveredByOwnedWindow(const QWidget* widget);
  // Forget the cached owned windows: a top-level window was shown, hidden,
  // moved, resized or destroyed.
  void InvalidateWindows() { ownedWindowsValid_ = false; }

  LONG NextWindowOrder() { return ++windowOrder_; }

 private:
  void Forget(const QObject* widget);
  void RebuildOwnedWindows();

  Options options_;
  ChangeSink changeSink_;
  std::unordered_map<const QObject*, WidgetElement*> widgets_;
  std::unordered_map<const QObject*, ItemCache*> views_;
  // Window to the frame rectangles (global) of the visible windows it owns.
  QHash<const QWidget*, QVector<QRect>> ownedWindows_;
  bool ownedWindowsValid_ = false;
  LONG windowOrder_ = 0;
};

}  // namespace tallyhawk::qt

#endif
