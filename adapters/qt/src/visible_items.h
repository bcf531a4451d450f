// Which items of an item view lie in its viewport now, in the order a
// reader meets them. Only these become elements, so a view over 10 000 rows
// costs what the user sees, not what the model holds.
#ifndef TALLYHAWK_QT_VISIBLE_ITEMS_H
#define TALLYHAWK_QT_VISIBLE_ITEMS_H

#include <QModelIndex>
#include <vector>

class QAbstractItemView;

namespace tallyhawk::qt {

std::vector<QModelIndex> VisibleItems(QAbstractItemView* view);

}  // namespace tallyhawk::qt

#endif
