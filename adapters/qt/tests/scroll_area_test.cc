// A grid of tiles in a QScrollArea: the viewport clips what is seen, and
// scrolling gives impressions of the rows that come in and impression ends,
// with their time in view, of the rows that leave.
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "qt_host_fixture.h"
#include "tiles.h"

namespace tallyhawk::qt::testing {
namespace {

class ScrollAreaTest : public QtHostTest {
 protected:
  // Ten rows of three 90x100 tiles; the viewport is 250 pixels high.
  void SetUp() override {
    QtHostTest::SetUp();
    window.setObjectName(QStringLiteral("main"));
    auto* layout = new QGridLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    area = new QScrollArea(MakePage(&window, QStringLiteral("home")));
    layout->addWidget(area->parentWidget());
    area->setFrameShape(QFrame::NoFrame);
    area->setGeometry(0, 0, 300, 250);
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 3; ++column) {
        gridLayout->addWidget(MakeTile(grid, TileId(row, column), {0, 0, 90, 100}), row, column);
      }
    }
    area->setWidget(grid);
    window.resize(300, 250);
    Attach();
    window.show();
    Settle();
  }

  static QString TileId(int row, int column) {
    return QStringLiteral("r%1c%2").arg(row).arg(column);
  }
  static Ids Rows(int first, int last) {
    Ids ids;
    for (int row = first; row <= last; ++row) {
      for (int column = 0; column < 3; ++column) ids.push_back(TileId(row, column).toStdString());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  QWidget window;
  QScrollArea* area = nullptr;
};

TEST_F(ScrollAreaTest, OnlyTilesInsideTheViewportAreSeen) {
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Recorder::Ids(events, "zr_pgin", "zr_pgid"), (Ids{"home"}));
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Rows(0, 2));
  for (const Event& event : events) {
    if (event.name == "zr_imp") {
      EXPECT_EQ(event.Param("zr_pgid"), "home") << event.Param("zr_eid");
    }
  }
}

TEST_F(ScrollAreaTest, ScrollingGivesImpressionsAndEndsWithTheirTimeInView) {
  Scan();
  Advance(4000);
  area->verticalScrollBar()->setValue(300);  // rows 3 to 5 now
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp")), Rows(3, 5));
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp_end")), Rows(0, 2));
  for (const Event& event : events) {
    if (event.name == "zr_imp_end") {
      EXPECT_EQ(event.Param("zr_lvtm"), "4000");
    }
  }
  EXPECT_TRUE(Recorder::Ids(events, "zr_pgin").empty());

  area->verticalScrollBar()->setValue(0);  // back: seen once already, not again
  const std::vector<Event> back = Scan();
  EXPECT_TRUE(Recorder::Ids(back, "zr_imp").empty());
  EXPECT_EQ(Sorted(Recorder::Ids(back, "zr_imp_end")), Rows(3, 5));
}

TEST_F(ScrollAreaTest, HidingTheScrollAreaEndsEveryImpressionAndThePage) {
  Scan();
  Advance(1500);
  area->parentWidget()->hide();
  const std::vector<Event> events = Scan();
  EXPECT_EQ(Sorted(Recorder::Ids(events, "zr_imp_end")), Rows(0, 2));
  EXPECT_EQ(Recorder::Ids(events, "zr_pgout", "zr_lvtm"), (Ids{"1500"}));
}

}  // namespace
}  // namespace tallyhawk::qt::testing
