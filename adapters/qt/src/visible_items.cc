// Tables and trees answer by position (rowAt, indexBelow); a list in list
// mode is laid out top to bottom, so its first row in view is found by
// bisection; any other view is checked row by row.
#include "visible_items.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTableView>
#include <QTreeView>

namespace tallyhawk::qt {
namespace {

// A partial overlap is enough, so an item cut off by the viewport's edge counts as in view.
bool InView(QAbstractItemView* view, const QModelIndex& index) {
  return view->visualRect(index).intersects(view->viewport()->rect());
}

std::vector<QModelIndex> TableItems(QTableView* table) {
  std::vector<QModelIndex> items;
  QAbstractItemModel* model = table->model();
  const QRect area = table->viewport()->rect();
  const QModelIndex root = table->rootIndex();
  const int rows = model->rowCount(root);
  const int columns = model->columnCount(root);
  if (rows == 0 || columns == 0) return items;
  const int firstRow = std::max(table->rowAt(area.top()), 0);
  // rowAt gives -1 where no row lies. Three rows in a tall viewport leave its bottom edge empty,
  // so the last row becomes 3 - 1 = 2. The columns follow the same rule at the right edge.
  const int lastRow = table->rowAt(area.bottom()) < 0 ? rows - 1 : table->rowAt(area.bottom());
  const int firstColumn = std::max(table->columnAt(area.left()), 0);
  const int lastColumn =
      table->columnAt(area.right()) < 0 ? columns - 1 : table->columnAt(area.right());
  for (int row = firstRow; row <= lastRow; ++row) {
    if (table->isRowHidden(row)) continue;
    for (int column = firstColumn; column <= lastColumn; ++column) {
      if (table->isColumnHidden(column)) continue;
      const QModelIndex index = model->index(row, column, root);
      if (InView(table, index)) items.push_back(index);
    }
  }
  return items;
}

std::vector<QModelIndex> TreeItems(QTreeView* tree) {
  std::vector<QModelIndex> items;
  QAbstractItemModel* model = tree->model();
  const int bottom = tree->viewport()->height();
  QModelIndex row = tree->indexAt(QPoint(0, 0));
  // Nothing lies at the top left corner, so the walk starts from the first row under the root; an
  // empty model gives an invalid index and no items.
  if (!row.isValid()) row = model->index(0, 0, tree->rootIndex());
  for (; row.isValid() && tree->visualRect(row).top() < bottom; row = tree->indexBelow(row)) {
    // indexBelow steps into expanded children and back out, so the parent, and with it the column
    // count, is read again for each row.
    const QModelIndex parent = row.parent();
    const int columns = model->columnCount(parent);
    for (int column = 0; column < columns; ++column) {
      if (tree->isColumnHidden(column)) continue;
      const QModelIndex index = model->index(row.row(), column, parent);
      if (InView(tree, index)) items.push_back(index);
    }
  }
  return items;
}

// A top-to-bottom list without wrapping: rows' rectangles only move down.
bool IsVerticalList(const QListView* list) {
  return list->viewMode() == QListView::ListMode && list->flow() == QListView::TopToBottom &&
         !list->isWrapping();
}

// Bisects for the first shown row that reaches into the viewport, then walks down until a row
// starts below it. With 100 rows of 20 pixels scrolled by 210, row 9 ends at -11 and row 10 at 9,
// so low becomes 10. In a viewport 100 high, row 15 starts at 90 and is taken; row 16 starts at
// 110 and ends the walk.
std::vector<QModelIndex> ListItems(QListView* list) {
  std::vector<QModelIndex> items;
  QAbstractItemModel* model = list->model();
  const QModelIndex root = list->rootIndex();
  const int column = list->modelColumn();
  const int rows = model->rowCount(root);
  const int bottom = list->viewport()->height();
  int low = 0;
  int high = rows;
  while (low < high) {  // first row whose rectangle ends below the top edge
    const int middle = low + (high - low) / 2;
    // The position of a hidden row says nothing useful, so the next shown row is measured in its
    // place.
    int probe = middle;
    while (probe < high && list->isRowHidden(probe)) ++probe;
    // All rows from middle up to high are hidden, so the search goes on below middle.
    if (probe == high) {
      high = middle;
    } else if (list->visualRect(model->index(probe, column, root)).bottom() < 0) {
      // Rows from middle to probe are either hidden or above the top edge, so all of them can be
      // skipped.
      low = probe + 1;
    } else {
      high = middle;
    }
  }
  for (int row = low; row < rows; ++row) {
    if (list->isRowHidden(row)) continue;
    const QModelIndex index = model->index(row, column, root);
    // Stopping here is right only because rows never move back up, which IsVerticalList has
    // established.
    if (list->visualRect(index).top() >= bottom) break;
    if (InView(list, index)) items.push_back(index);
  }
  return items;
}

// Icon mode and wrapping can put a later row higher up or beside an earlier one, so there is no
// point at which the loop could stop early. Its cost grows with the model's row count.
std::vector<QModelIndex> EveryRow(QAbstractItemView* view) {
  std::vector<QModelIndex> items;
  QAbstractItemModel* model = view->model();
  const QModelIndex root = view->rootIndex();
  const auto* list = qobject_cast<QListView*>(view);
  const int column = list ? list->modelColumn() : 0;
  const int rows = model->rowCount(root);
  for (int row = 0; row < rows; ++row) {
    if (list && list->isRowHidden(row)) continue;
    const QModelIndex index = model->index(row, column, root);
    if (InView(view, index)) items.push_back(index);
  }
  return items;
}

}  // namespace

std::vector<QModelIndex> VisibleItems(QAbstractItemView* view) {
  // The helpers use the model without a check, so this test has to come first.
  if (!view || !view->model() || !view->isVisible()) return {};
  if (auto* table = qobject_cast<QTableView*>(view)) return TableItems(table);
  if (auto* tree = qobject_cast<QTreeView*>(view)) return TreeItems(tree);
  auto* list = qobject_cast<QListView*>(view);
  if (list && IsVerticalList(list)) return ListItems(list);
  return EveryRow(view);
}

}  // namespace tallyhawk::qt
