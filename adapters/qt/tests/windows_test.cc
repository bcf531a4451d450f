// Windows as the bridge announces them: registered and shown (also when
// shown before the adapter attached), hidden, closed and destroyed; popups
// are no windows; changes arm the reporter's rescan, which then runs from
// the event loop; the tick scans after a quiet period; detaching ends the
// session.
#include <QMenu>
#include <thread>

#include "qt_host_fixture.h"
#include "tiles.h"

namespace tallyhawk::qt::testing {
namespace {

LONG RegisteredWindows() {
  LONG count = -1;
  Ko_GetReportWindowMgr()->GetWindowCount(&count);
  return count;
}

class WindowsTest : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    window.setObjectName(QStringLiteral("main"));
    window.resize(300, 200);
    tile = MakeTile(MakePage(&window, QStringLiteral("home")), QStringLiteral("tile"), {0, 0, 50, 50});
    tile->parentWidget()->setGeometry(0, 0, 300, 200);
  }
  std::vector<Event> Delivered() {
    Drain();
    return channel.TakeNew();
  }
  QWidget window;
  QWidget* tile = nullptr;
};

TEST_F(WindowsTest, AWindowShownBeforeAttachingIsPickedUp) {
  window.show();
  Settle();
  Attach();
  EXPECT_EQ(RegisteredWindows(), 1);
  EXPECT_EQ(Recorder::Ids(Delivered(), "zr_appin", "zr_window_name"), (Ids{"main"}));
  EXPECT_EQ(Recorder::Ids(Scan(), "zr_pgin", "zr_pgid"), (Ids{"home"}));
}

TEST_F(WindowsTest, ShowHideCloseAndShowAgain) {
  Attach();
  window.show();
  Settle();
  EXPECT_EQ(RegisteredWindows(), 1);
  EXPECT_EQ(Recorder::Ids(Delivered(), "zr_appin", "zr_window_name"), (Ids{"main"}));
  Advance(3000);
  window.hide();
  const Ids stays = Recorder::Ids(Delivered(), "zr_appout", "zr_lvtm");
  ASSERT_EQ(stays.size(), 1u);
  EXPECT_TRUE(StayOf(stays[0], 3000)) << stays[0];
  EXPECT_EQ(RegisteredWindows(), 1);  // hidden, not closed
  window.show();
  Settle();
  window.close();
  Settle();
  EXPECT_EQ(RegisteredWindows(), 0);
  window.show();
  Settle();
  EXPECT_EQ(RegisteredWindows(), 1);
}

TEST_F(WindowsTest, PopupsAreNoWindowsAndDestroyedWindowsLeave) {
  Attach();
  window.show();
  QMenu menu(&window);
  menu.addAction(QStringLiteral("Play"));
  menu.popup(QPoint(10, 10));
  Settle();
  EXPECT_EQ(RegisteredWindows(), 1);
  menu.hide();

  auto* other = new QWidget;
  other->setObjectName(QStringLiteral("player"));
  other->show();
  Settle();
  EXPECT_EQ(RegisteredWindows(), 2);
  Scan();
  delete other;
  EXPECT_EQ(RegisteredWindows(), 1);
  Scan();  // the last scan's nodes of the destroyed window are let go safely
}

TEST_F(WindowsTest, AChangeArmsTheRescanThatRunsFromTheEventLoop) {
  Attach();
  window.show();
  Scan();
  tile->hide();  // a tracked widget changed: the rescan timer is armed
  Settle();
  EXPECT_TRUE(channel.TakeNew().empty());
  PassTime(1000);
  ASSERT_TRUE(SpinUntil([&] {
    reporter()->WaitForDelivery(0);
    return Recorder::Ids(channel.Events(), "zr_imp_end") == Ids{"tile"};
  }));
}

TEST_F(WindowsTest, AnUntrackedContainerChangingStillArmsTheRescan) {
  Attach();
  window.show();
  Scan();
  tile->parentWidget()->move(0, 500);  // the page, without an element id, moves out of the window
  PassTime(1000);
  ASSERT_TRUE(SpinUntil([&] {
    reporter()->WaitForDelivery(0);
    return Recorder::Ids(channel.Events(), "zr_pgout", "zr_pgid") == Ids{"home"};
  }));
}

TEST_F(WindowsTest, TheTickScansAfterAQuietPeriod) {
  options.tickIntervalMs = 5;
  Attach();
  window.show();
  Drain();
  Advance(2000);
  ASSERT_TRUE(SpinUntil([&] {
    reporter()->WaitForDelivery(0);
    return Recorder::Ids(channel.Events(), "zr_pgin", "zr_pgid") == Ids{"home"};
  }));
}

TEST_F(WindowsTest, DetachingEndsTheSessionAndLetsTheWindowsGo) {
  Attach();
  window.show();
  Scan();
  Advance(500);
  detach(5000);
  EXPECT_EQ(RegisteredWindows(), 0);
  const std::vector<Event> events = channel.TakeNew();
  const Ids stays = Recorder::Ids(events, "zr_appout", "zr_lvtm");
  ASSERT_EQ(stays.size(), 1u);
  EXPECT_TRUE(StayOf(stays[0], 500)) << stays[0];
  tile->hide();  // nothing is listening any more
  EXPECT_EQ(reporter()->RescanNow(), S_OK);
}

TEST_F(WindowsTest, OnlyTheApplicationsThreadAttachesAndOnlyOnce) {
  bool fromAnotherThread = true;
  std::thread other([&] { fromAnotherThread = attach(qApp, options); });
  other.join();
  EXPECT_FALSE(fromAnotherThread);
  EXPECT_FALSE(attach(nullptr, options));
  Attach();
  EXPECT_FALSE(attach(qApp, options));
  std::thread stray([] { detach(0); });  // ignored
  stray.join();
  window.show();
  Settle();
  EXPECT_EQ(RegisteredWindows(), 1);
}

TEST_F(WindowsTest, AttachRefusesWhenAnotherThreadAskedForTheReporterFirst) {
  std::thread first([] { Ko_GetTallyhawk(); });  // that thread is the reporter's now
  first.join();
  EXPECT_FALSE(attach(qApp, options));
  EXPECT_FALSE(attach(qApp, options));  // no half attachment stays behind
  window.show();
  Settle();
  detach(0);
  EXPECT_TRUE(channel.TakeNew().empty());
}

// Widgets must go before the application does; the post routine added
// before attaching runs after the adapter's own.
QWidget* lastWindow = nullptr;
LONG windowsAtEnd = -1;

using ApplicationEndTest = QtHostTest;

TEST_F(ApplicationEndTest, DestroyingTheApplicationWhileAttachedDetaches) {
  lastWindow = new QWidget;
  lastWindow->setObjectName(QStringLiteral("main"));
  qAddPostRoutine([] {
    windowsAtEnd = RegisteredWindows();
    delete lastWindow;
  });
  Attach();
  lastWindow->show();
  Scan();
  EXPECT_EQ(RegisteredWindows(), 1);
  DestroyApplication();
  EXPECT_EQ(windowsAtEnd, 0);  // detached while the window still existed
  Drain();
  EXPECT_EQ(Recorder::Ids(channel.TakeNew(), "zr_appout", "zr_window_name"), (Ids{"main"}));
  EXPECT_EQ(reporter()->RescanNow(), S_OK);
}

}  // namespace
}  // namespace tallyhawk::qt::testing
