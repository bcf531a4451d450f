// The property setters of the public API and the readers the elements use.
#include "properties.h"

#include <QVariant>
#include <QWidget>

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt {
namespace {

// Ignores a null widget, so the public setters below accept null and do nothing.
void SetProperty(QWidget* widget, const char* name, const QVariant& value) {
  if (widget) widget->setProperty(name, value);
}

// objectNames Qt gives its own parts, and empty ones, are no ids.
QString UsableObjectName(const QWidget* widget) {
  const QString name = widget->objectName();
  if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return QString();
  return name;
}

}  // namespace

void setPageId(QWidget* widget, const QString& pageId) { SetProperty(widget, kPageIdProperty, pageId); }
void setElementId(QWidget* widget, const QString& elementId) {
  SetProperty(widget, kElementIdProperty, elementId);
}
void setUniqueId(QWidget* widget, const QString& uniqueId) {
  SetProperty(widget, kUniqueIdProperty, uniqueId);
}
void setParams(QWidget* widget, const QString& params) { SetProperty(widget, kParamsProperty, params); }
void setClickPolicy(QWidget* widget, int policy) { SetProperty(widget, kClickPolicyProperty, policy); }
void setExposurePolicy(QWidget* widget, int policy) {
  SetProperty(widget, kExposurePolicyProperty, policy);
}
void setExposureEndPolicy(QWidget* widget, int policy) {
  SetProperty(widget, kExposureEndPolicyProperty, policy);
}
// Stored as the integer 1 or 0, the same form that Int() reads back.
void setCreatesPage(QWidget* widget, bool createsPage) {
  SetProperty(widget, kCreatesPageProperty, createsPage ? 1 : 0);
}
void setSkipAsCreator(QWidget* widget, bool skip) {
  SetProperty(widget, kSkipAsCreatorProperty, skip ? 1 : 0);
}

namespace properties {

// A property never set gives a null string, while one set to "" gives an empty string that is not
// null. PageId and ElementId depend on that difference.
QString String(const QObject* object, const char* name) {
  const QVariant value = object->property(name);
  return value.isValid() ? value.toString() : QString();
}

// Text that is no number reads as 0 too, so a caller can't tell it from a missing property or a
// stored 0.
int Int(const QObject* object, const char* name) {
  const QVariant value = object->property(name);
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? number : 0;
}

QString Name(const QWidget* widget, bool fromObjectNames) {
  const QString name = widget->objectName();
  // Only a window falls back to its class name; a nameless child widget keeps its empty name.
  if (name.isEmpty() && fromObjectNames && widget->isWindow()) {
    return QString::fromLatin1(widget->metaObject()->className());
  }
  return name;
}

QString PageId(const QWidget* widget, bool fromObjectNames) {
  QString id = String(widget, kPageIdProperty);
  // Tests isNull, not isEmpty: a page id set to "" on purpose stays empty and keeps the objectName
  // rule from giving this window one.
  if (id.isNull() && fromObjectNames && widget->isWindow()) id = Name(widget, true);
  return id;
}

QString ElementId(const QWidget* widget, bool fromObjectNames) {
  QString id = String(widget, kElementIdProperty);
  // The mirror of PageId: an objectName becomes a page id on a window and an element id on other
  // widgets, never both for one widget.
  if (id.isNull() && fromObjectNames && !widget->isWindow()) id = UsableObjectName(widget);
  return id;
}

QString EnclosingPageId(const QWidget* widget, bool fromObjectNames) {
  // The widget's own window is the last one asked. A button in a dialog therefore never gets the
  // page of the main window that owns the dialog, though parentWidget() would lead there.
  for (const QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    const QString id = PageId(at, fromObjectNames);
    if (!id.isEmpty()) return id;
  }
  return QString();
}

}  // namespace properties
}  // namespace tallyhawk::qt
