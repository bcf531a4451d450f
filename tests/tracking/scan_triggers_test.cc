// What starts a scan: host events arming the one-second timer, its expiry,
// kind 10 after a quiet period, and window registration and removal.
#include <gtest/gtest.h>

#include "tracker_fixture.h"

namespace trackingtest {
namespace {

// Sends host events to the tracker with one registered window `w` holding element `e`, and tells
// whether a scan ran by how often the window was asked for its first child. Changes arm a timer
// whose expiry the tests deliver themselves, through FireRescanTimer or OnTimer. Kind 10 takes
// another path: it scans at once or not at all, by the tick count alone.
class ScanTriggersTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    window = &windows.Add("w", kScreen);
    element = &AddElement(*window, "e", {0, 0, 10, 10}).WithExposurePolicy(3);
  }
  // Each scan asks every window for its first child once.
  int Scans() const { return window->Calls("GetFirstChild"); }

  FakeElement* window = nullptr;
  FakeElement* element = nullptr;
};

TEST_F(ScanTriggersTest, BurstOfChangesGivesOneScanOneSecondAfterTheFirst) {
  Event(5, element);
  clock.Advance(300);
  Event(6, element);
  clock.Advance(300);
  Event(5, element);
  // The changes come at 0, 300 and 600 ms. If the later ones restarted the timer, a steady stream
  // of changes could put the scan off for good.
  EXPECT_EQ(timer.starts, 1);
  EXPECT_EQ(Scans(), 0);

  const uintptr_t id = timer.running;
  EXPECT_TRUE(FireRescanTimer());
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(timer.stopped, (std::vector<uintptr_t>{id}));
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_imp:e"}));

  Event(5, element);
  EXPECT_EQ(timer.starts, 2);
}

TEST_F(ScanTriggersTest, ChangesOfObjectsWithoutElementIdArmNothing) {
  Event(5, window);
  Event(6, nullptr);
  EXPECT_EQ(timer.starts, 0);
}

TEST_F(ScanTriggersTest, OtherTimersAreNotTheRescanTimer) {
  Event(7, element);
  EXPECT_FALSE(tracker.OnTimer(timer.running + 1));
  EXPECT_FALSE(tracker.OnTimer(0));
  EXPECT_EQ(Scans(), 0);
  EXPECT_TRUE(tracker.OnTimer(timer.running));
  // The id that has just expired is stale, so a late expiry under it must not scan a second time.
  EXPECT_FALSE(tracker.OnTimer(timer.stopped.back()));
  EXPECT_EQ(Scans(), 1);
}

TEST_F(ScanTriggersTest, ATimerThatCouldNotBeMadeIsTriedAgain) {
  timer.refuse = true;
  Event(5, element);
  // A refused start leaves no timer, so id 0 must not pass for a match with "none running".
  EXPECT_FALSE(tracker.OnTimer(0));
  timer.refuse = false;
  Event(5, element);
  EXPECT_EQ(timer.starts, 2);
  EXPECT_NE(timer.running, 0u);
}

TEST_F(ScanTriggersTest, KindTenScansOnlyAfterAQuietPeriod) {
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 1);
  // These events span 3000 ms yet cause no scan: the quiet period runs from the last kind 10
  // event, not from the last scan.
  for (int i = 0; i < 30; ++i) {
    clock.Advance(100);
    Event(10, nullptr);
  }
  EXPECT_EQ(Scans(), 1);
  clock.Advance(2000);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 2);
  clock.Advance(1500);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 2);
  EXPECT_EQ(timer.starts, 0);
}

TEST_F(ScanTriggersTest, KindTenQuietPeriodUsesTheWrappingTickDifference) {
  clock.SetTick(1500);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 0);
  // The differences are taken unsigned: 0x100 - 0xFFFFFF00 wraps to 512 ms, too short for a scan,
  // while 0x800 - 0x100 is 1792 ms, which is enough.
  clock.SetTick(0xFFFFFF00u);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 1);
  clock.SetTick(0x00000100u);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 1);
  clock.SetTick(0x00000800u);
  Event(10, nullptr);
  EXPECT_EQ(Scans(), 2);
}

TEST_F(ScanTriggersTest, WindowsAreRegisteredAndRemovedByHostEvents) {
  ComPtr<FakeElement> dialog = FakeElement::Make("dialog");
  dialog->WithRect(kScreen);
  AddPage(*dialog, "dlg", kScreen);
  Event(8, dialog.get());
  // Registering the same window twice must add one entry; a second would make the scan ask for its
  // first child twice.
  Event(8, dialog.get());
  tracker.Rescan();
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgin:dlg", "zr_imp:e"}));
  EXPECT_EQ(dialog->Calls("GetFirstChild"), 1);

  // Removal only arms the timer; the page-out comes from the next scan, which no longer visits the
  // dialog.
  Event(9, dialog.get());
  EXPECT_EQ(timer.starts, 1);
  EXPECT_TRUE(FireRescanTimer());
  EXPECT_EQ(poster.TakeSummary(), (std::vector<std::string>{"zr_pgout:dlg"}));
  EXPECT_EQ(dialog->Calls("GetFirstChild"), 1);
}

TEST_F(ScanTriggersTest, RefusedWindowLeavesNoNullEntryThatHidesLaterWindows) {
  ComPtr<FakeElement> refusing = FakeElement::Make("r");
  refusing->RefuseHostElement(true);
  Event(8, refusing.get());
  ComPtr<FakeElement> later = FakeElement::Make("later");
  later->WithRect(kScreen);
  AddPage(*later, "later-page", kScreen);
  Event(8, later.get());
  tracker.Rescan();
  EXPECT_EQ(later->Calls("GetFirstChild"), 1);
  Event(9, later.get());
  Event(9, refusing.get());
  EXPECT_EQ(timer.starts, 1);
}

TEST_F(ScanTriggersTest, IgnoredKindsChangeNothing) {
  for (LONG kind : {0, 3, 4, 11, 1000, -7}) EXPECT_EQ(Event(kind, element), S_OK);
  EXPECT_EQ(timer.starts, 0);
  EXPECT_EQ(Scans(), 0);
}

}  // namespace
}  // namespace trackingtest
