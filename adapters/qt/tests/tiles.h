// Tracked tiles for the tests: a fixed-size widget with an element id that
// is also its unique id, and its exposure ends reported.
#ifndef TALLYHAWK_QT_TESTS_TILES_H
#define TALLYHAWK_QT_TESTS_TILES_H

#include <QString>
#include <QWidget>

namespace tallyhawk::qt::testing {

QWidget* MakeTile(QWidget* parent, const QString& id, QRect geometry);
// A page widget with a page id.
QWidget* MakePage(QWidget* parent, const QString& pageId);

}  // namespace tallyhawk::qt::testing

#endif
