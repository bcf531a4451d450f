// Reading the tracking properties of a Qt object: strings and integers
// stored as dynamic properties, missing ones read as null / 0.
#ifndef TALLYHAWK_QT_PROPERTIES_H
#define TALLYHAWK_QT_PROPERTIES_H

#include <QString>

class QObject;
class QWidget;

namespace tallyhawk::qt::properties {

QString String(const QObject* object, const char* name);
int Int(const QObject* object, const char* name);

// The page id of the nearest widget at or above `widget` that has one
// (after the objectName rule when `fromObjectNames`); null when none.
QString EnclosingPageId(const QWidget* widget, bool fromObjectNames);

// The widget's name: its objectName; with `fromObjectNames`, a window
// without one is named by its class.
QString Name(const QWidget* widget, bool fromObjectNames);

// The page id / element id of the widget itself, with the objectName
// approximation applied when `fromObjectNames` is on.
QString PageId(const QWidget* widget, bool fromObjectNames);
QString ElementId(const QWidget* widget, bool fromObjectNames);

}  // namespace tallyhawk::qt::properties

#endif
