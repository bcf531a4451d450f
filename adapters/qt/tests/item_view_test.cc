// Item views: over a 10 000-row model only the rows in view are elements,
// each with its ids from the model's roles; scrolling by a page gives the
// next page's impressions; an item keeps its identity while its row lives;
// a model reset or destroyed rows while the reporter holds their items
// cost nothing but their ends.
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "element_access.h"
#include "qt_host_fixture.h"
#include "item_cache.h"
#include "item_element.h"
#include "registry.h"
#include "tiles.h"
#include "widget_element.h"

namespace tallyhawk::qt::testing {
namespace {

// Rows "row0" ... with element ids "item<n>", unique ids "u<n>" and their
// exposure ends reported; every row is 20 pixels high.
class RowsModel : public QAbstractListModel {
 public:
  explicit RowsModel(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    const int row = index.row() + offset_;
    switch (role) {
      case Qt::DisplayRole:
        return QStringLiteral("row%1").arg(row);
      case Qt::SizeHintRole:
        return QSize(100, 20);
      case ElementIdRole:
        if (resetOnRead_) {
          resetOnRead_ = false;
          const_cast<RowsModel*>(this)->Refill(offset_ + 1000);
        }
        return QStringLiteral("item%1").arg(row);
      case UniqueIdRole:
        return QStringLiteral("u%1").arg(row);
      case ParamsRole:
        return QStringLiteral("row=%1").arg(row);
      case ExposureEndPolicyRole:
        return TALLYHAWK_EXPOSURE_END_REPORT;
      default:
        return QVariant();
    }
  }
  // Resets the model from inside the next read of an element id, as a
  // hostile model might while the reporter is scanning.
  void ResetOnNextIdRead() { resetOnRead_ = true; }
  // New contents for every row: what a feed does on refresh.
  void Refill(int offset) {
    beginResetModel();
    offset_ = offset;
    endResetModel();
  }
  void RemoveFirst(int count) {
    beginRemoveRows(QModelIndex(), 0, count - 1);
    rows_ -= count;
    offset_ += count;
    endRemoveRows();
  }

 private:
  int rows_;
  int offset_ = 0;
  mutable bool resetOnRead_ = false;
};

Ids Items(int first, int last) {
  Ids ids;
  for (int row = first; row <= last; ++row) ids.push_back("item" + std::to_string(row));
  std::sort(ids.begin(), ids.end());
  return ids;
}

class ItemViewTest : public QtHostTest {
 protected:
  // A list 200 pixels high over `model` (10 rows in view) on the "feed" page.
  void SetUp() override {
    QtHostTest::SetUp();
    window.setObjectName(QStringLiteral("main"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* page = MakePage(&window, QStringLiteral("feed"));
    layout->addWidget(page);
    list = new QListView(page);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setModel(&model);
    list->setGeometry(0, 0, 200, 200);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window.resize(200, 200);
  }
  void Show() {
    Attach();
    window.show();
    Settle();
  }

  RowsModel model{10000};
  QWidget window;
  QListView* list = nullptr;
};

TEST_F(ItemViewTest, OnlyRowsInViewAreElementsWithTheirRoles) {
  Show();
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Items(0, 9));
  for (const Event& event : events) {
    if (event.name == "zr_imp") {
      EXPECT_EQ(event.Param("zr_pgid"), "feed");
    }
  }
  Registry registry(options, nullptr);
  std::vector<IHostElement*> rows = Children(registry.Widget(list->viewport()));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(Text(rows[3], &IHostElement::GetElementId), "item3");
  EXPECT_EQ(Text(rows[3], &IHostElement::GetUniqueId), "u3");
  EXPECT_EQ(Text(rows[3], &IHostElement::GetParams), "row=3&pgid=feed");
  EXPECT_EQ(Text(rows[3], &IHostElement::GetName), "row3");
  const RECT rect = Rect(rows[3]);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.bottom, 80);
  ReleaseAll(rows);
}

TEST_F(ItemViewTest, ScrollingByAPageGivesTheNextPage) {
  Show();
  Scan();
  Advance(1200);
  list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Items(10, 19));
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp_end")), Items(0, 9));
  for (const Event& event : events) {
    if (event.name == "zr_imp_end") {
      EXPECT_EQ(event.Param("zr_lvtm"), "1200");
    }
  }
  list->scrollToTop();  // the same rows, the same items: seen once already
  EXPECT_TRUE(Recorder::Ids(Scan(), "zr_imp").empty());
  list->scrollToBottom();
  EXPECT_EQ(Sorted(Recorder::Ids(Scan(), "zr_imp")), Items(9990, 9999));
}

TEST_F(ItemViewTest, ScrollingAloneArmsTheRescan) {
  Show();
  Scan();
  list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  PassTime(1000);
  ASSERT_TRUE(SpinUntil([&] {
    reporter()->WaitForDelivery(0);
    return Sorted(Recorder::Ids(channel.Events(), "zr_imp_end")) == Items(0, 9);
  }));
}

TEST_F(ItemViewTest, AResetWhileTheReporterHoldsItemsEndsThemAndShowsTheNewRows) {
  Show();
  Scan();
  model.Refill(500);  // the held items' indexes are now invalid
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Items(500, 509));
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp_end")), Items(0, 9));
}

TEST_F(ItemViewTest, AResetInsideAScanLeavesNothingDangling) {
  Show();
  Scan();
  std::set<std::string> seen;
  auto scan = [&] {
    const std::vector<Event> events = Scan();
    for (const std::string& id : Recorder::Ids(events, "zr_imp")) seen.insert(id);
    return events;
  };
  model.ResetOnNextIdRead();
  scan();  // the items this scan holds die under it and answer with failures
  model.ResetOnNextIdRead();
  list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  scan();
  scan();  // the scan after a cut-short one catches up
  EXPECT_TRUE(scan().empty());
  const int first = list->indexAt(QPoint(1, 1)).row();
  for (int row = first; row < first + 10; ++row) {
    const std::string id = model.index(row).data(ElementIdRole).toString().toStdString();
    EXPECT_TRUE(seen.count(id)) << id;
  }
}

TEST_F(ItemViewTest, AFeedScrolledThroughKeepsABoundedNumberOfItems) {
  Show();
  Registry registry(options, nullptr);
  ItemCache* cache = registry.Items(list);
  ItemElement* first = cache->RefreshVisible();
  ASSERT_NE(first, nullptr);
  for (int row = 0; row < 10000; row += 10) {
    list->scrollTo(model.index(row), QAbstractItemView::PositionAtTop);
    cache->RefreshVisible();
    ASSERT_LE(cache->Kept(), ItemCache::kMaxKept) << row;
  }
  // What is in view keeps its element from one refresh to the next.
  ItemElement* last = cache->RefreshVisible();
  EXPECT_EQ(cache->RefreshVisible(), last);
  EXPECT_EQ(Text(last, &IHostElement::GetElementId), "item9990");
}

TEST_F(ItemViewTest, RemovedRowsEndAndTheRestMoveUp) {
  Show();
  Scan();
  model.RemoveFirst(3);
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Items(10, 12));
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp_end")), Items(0, 2));
}

TEST_F(ItemViewTest, ANewModelOrADestroyedViewLeavesNoDanglingItem) {
  Show();
  Scan();
  QStringListModel names({QStringLiteral("a"), QStringLiteral("b")});
  list->setModel(&names);  // rows without element ids
  EXPECT_EQ(Sorted(Recorder::Ids(Scan(), "zr_imp_end")), Items(0, 9));
  list->setModel(&model);
  Scan();
  delete list;
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Recorder::Ids(events, "zr_imp_end").size(), 10u);
}

TEST_F(ItemViewTest, AClickOnARowReportsTheItem) {
  Show();
  Scan();
  const QRect row = list->visualRect(model.index(4));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  Drain();
  const std::vector<Event> events = channel.TakeNew();
  ASSERT_EQ(Recorder::Ids(events, "zr_clck"), (Ids{"item4"}));
  EXPECT_EQ(events.back().Param("zr_pgid"), "feed");
}

struct ViewCase {
  const char* name;
  std::function<QAbstractItemView*(QWidget* parent)> make;
};

void PrintTo(const ViewCase& view, std::ostream* out) { *out << view.name; }

// A 30 x 4 grid of cells with element ids "r<row>c<column>", 20 x 50 each.
class GridModel : public QStandardItemModel {
 public:
  GridModel() : QStandardItemModel(30, 4) {
    for (int row = 0; row < 30; ++row) {
      for (int column = 0; column < 4; ++column) {
        auto* cell = new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column));
        cell->setData(QStringLiteral("r%1c%2").arg(row).arg(column), ElementIdRole);
        cell->setSizeHint(QSize(50, 20));
        setItem(row, column, cell);
      }
    }
  }
};

class TableAndTreeTest : public QtHostTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(TableAndTreeTest, CellsInViewAreElementsAndHiddenColumnsAreNot) {
  GridModel model;
  QWidget window;
  window.setObjectName(QStringLiteral("main"));
  window.resize(400, 400);
  QAbstractItemView* view = GetParam().make(MakePage(&window, QStringLiteral("grid")));
  view->setModel(&model);
  view->parentWidget()->setGeometry(0, 0, 400, 400);
  view->setGeometry(0, 0, 400, 130);
  if (auto* table = qobject_cast<QTableView*>(view)) table->setColumnHidden(2, true);
  if (auto* tree = qobject_cast<QTreeView*>(view)) tree->setColumnHidden(2, true);
  Attach();
  window.show();
  const Ids seen = Sorted(Recorder::Ids(Scan(), "zr_imp"));
  ASSERT_FALSE(seen.empty());
  for (const std::string& id : seen) {
    EXPECT_EQ(id.find("c2"), std::string::npos) << id;
    EXPECT_LT(std::stoi(id.substr(1)), 8) << id;  // nothing below the viewport
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), "r0c3"), seen.end());
}

INSTANTIATE_TEST_SUITE_P(
    Views, TableAndTreeTest,
    ::testing::Values(
        ViewCase{"table", [](QWidget* parent) -> QAbstractItemView* { return new QTableView(parent); }},
        ViewCase{"tree", [](QWidget* parent) -> QAbstractItemView* { return new QTreeView(parent); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallyhawk::qt::testing
