// Qt objects going away under the reporter: tiles destroyed while the last
// scan holds their elements, and a window closed and destroyed after a
// change armed the rescan but before it ran. ASan watches for dangling use.
#include "qt_host_fixture.h"
#include "tiles.h"

namespace tallyhawk::qt::testing {
namespace {

class LifetimeTest : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->resize(300, 100);
    page = MakePage(window, QStringLiteral("home"));
    page->setGeometry(0, 0, 300, 100);
    for (int i = 0; i < 3; ++i) MakeTile(page, QStringLiteral("t%1").arg(i), {100 * i, 0, 100, 100});
    Attach();
    window->show();
    Scan();
  }
  void TearDown() override {
    delete window;
    QtHostTest::TearDown();
  }
  QWidget* window = nullptr;
  QWidget* page = nullptr;
};

TEST_F(LifetimeTest, TilesDestroyedWhileHeldEndWithTheirLastSnapshot) {
  Advance(800);
  delete page->findChild<QWidget*>(QStringLiteral("t0"));
  delete page->findChild<QWidget*>(QStringLiteral("t2"));
  const std::vector<Event> events = Scan();
  std::vector<std::string> ended = Recorder::Ids(events, "zr_imp_end");
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(ended, (Ids{"t0", "t2"}));
  for (const Event& event : events) {
    if (event.name == "zr_imp_end") {
      EXPECT_EQ(event.Param("zr_lvtm"), "800");
      EXPECT_EQ(event.Param("zr_pgid"), "home");
    }
  }
}

TEST_F(LifetimeTest, AWindowClosedAndDestroyedBeforeTheArmedRescanRuns) {
  page->findChild<QWidget*>(QStringLiteral("t1"))->hide();  // arms the rescan
  Settle();
  window->close();
  delete window;
  window = nullptr;
  Advance(1000);
  Ko_RunDueTimers();  // the armed rescan, over a tree whose window is gone
  Drain();
  const std::vector<Event> events = channel.TakeNew();
  EXPECT_EQ(Recorder::Ids(events, "zr_pgout", "zr_pgid"), (Ids{"home"}));
  EXPECT_EQ(Recorder::Ids(events, "zr_imp_end").size(), 3u);
}

}  // namespace
}  // namespace tallyhawk::qt::testing
