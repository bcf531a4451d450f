/*
 * Builds child widgets that belong to their Qt parent and marks them through the adapter's
 * setters.
 */
#include "tiles.h"

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt::testing {

QWidget* MakeTile(QWidget* parent, const QString& id, QRect geometry) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(id);
  tile->setGeometry(geometry);
  // Keeps a layout from squeezing the tile below the size its test counts on.
  tile->setMinimumSize(geometry.size());
  setElementId(tile, id);
  setUniqueId(tile, id);
  setExposureEndPolicy(tile, TALLYHAWK_EXPOSURE_END_REPORT);
  return tile;
}

QWidget* MakePage(QWidget* parent, const QString& pageId) {
  auto* page = new QWidget(parent);
  page->setObjectName(pageId);
  setPageId(page, pageId);
  return page;
}

}  // namespace tallyhawk::qt::testing
