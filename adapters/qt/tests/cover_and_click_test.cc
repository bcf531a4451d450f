// What covers and what is clicked: a dialog over the main window hides the
// tiles it covers completely and no others; a click on a tile reports the
// tile's ids with its page; a click on an untracked child reports its
// tracked ancestor; a click with policy "never" is not reported.
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "qt_host_fixture.h"
#include "tiles.h"

namespace tallyhawk::qt::testing {
namespace {

class CoverAndClickTest : public QtHostTest {
 protected:
  // Three 100x100 tiles side by side on the "home" page.
  void SetUp() override {
    QtHostTest::SetUp();
    window.setObjectName(QStringLiteral("main"));
    window.setGeometry(100, 100, 300, 100);
    QWidget* page = MakePage(&window, QStringLiteral("home"));
    page->setGeometry(0, 0, 300, 100);
    for (int i = 0; i < 3; ++i) {
      tiles.push_back(MakeTile(page, QStringLiteral("t%1").arg(i), {100 * i, 0, 100, 100}));
    }
    Attach();
    window.show();
    Settle();
  }
  QWidget window;
  std::vector<QWidget*> tiles;
};

TEST_F(CoverAndClickTest, ADialogHidesWhatItCoversCompletely) {
  QDialog dialog(&window);
  dialog.setObjectName(QStringLiteral("confirm"));
  dialog.show();
  const QPoint middle = tiles[1]->mapToGlobal(QPoint(0, 0));
  dialog.setGeometry(middle.x() - 10, middle.y() - 10, 120, 120);  // t1 whole, t0 and t2 in part
  Settle();
  EXPECT_EQ(Sorted(Recorder::Ids(Scan(), "zr_imp")), (Ids{"t0", "t2"}));

  dialog.hide();
  EXPECT_EQ(Recorder::Ids(Scan(), "zr_imp"), (Ids{"t1"}));
}

TEST_F(CoverAndClickTest, AClickOnATileCarriesItsIdsAndPage) {
  Scan();
  QTest::mouseClick(tiles[2], Qt::LeftButton, {}, QPoint(50, 50));
  Drain();
  const std::vector<Event> events = channel.TakeNew();
  ASSERT_EQ(Recorder::Ids(events, "zr_clck"), (Ids{"t2"}));
  const Event& click = events.back();
  EXPECT_EQ(click.Param("zr_pgid"), "home");
  EXPECT_EQ(click.Param("zr_pgstp"), "1");
}

TEST_F(CoverAndClickTest, AClickOnAnUntrackedChildIsAClickOnItsTrackedAncestor) {
  auto* label = new QLabel(QStringLiteral("title"), tiles[0]);
  label->setGeometry(10, 10, 50, 20);
  label->show();
  Scan();
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  Drain();
  EXPECT_EQ(Recorder::Ids(channel.TakeNew(), "zr_clck"), (Ids{"t0"}));
}

TEST_F(CoverAndClickTest, ClickPolicyNeverAndReleasesOutsideReportNothing) {
  setClickPolicy(tiles[0], TALLYHAWK_CLICK_NEVER);
  Scan();
  QTest::mouseClick(tiles[0], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mousePress(tiles[1], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(tiles[1], Qt::LeftButton, {}, QPoint(150, 5));  // dragged off
  QTest::mouseClick(tiles[2], Qt::LeftButton, {}, QPoint(5, 5));
  Drain();
  EXPECT_EQ(Recorder::Ids(channel.TakeNew(), "zr_clck"), (Ids{"t2"}));
}

}  // namespace
}  // namespace tallyhawk::qt::testing
