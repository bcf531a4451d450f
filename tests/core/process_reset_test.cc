// The test-support reset: what one test leaves in the process's objects
// does not reach the next one, whichever layer keeps it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/reporter_fixture.h"
#include "fakehost/fake_element.h"

namespace {

using fakehost::ComPtr;
using fakehost::FakeElement;

class ProcessResetTest : public ReporterTest {
 protected:
  // What the fixture does between two tests: the reporter goes, the process
  // is reset, a new reporter comes.
  void BeginNextTest() {
    reporter_->WaitForDelivery(60000);
    reporter_.reset();
    channel_.TakeNew();
    ResetProcessStateForTesting();
    reporter_ = MakeProcessReporter();
    reporter_->SetReportChannel(&channel_);
  }

  std::vector<std::string> DeliveredNames() {
    std::vector<std::string> names;
    for (const fakehost::RecordedEvent& event : Drain()) names.push_back(event.name);
    return names;
  }

  static ComPtr<FakeElement> WindowWithPage() {
    ComPtr<FakeElement> window = FakeElement::Make("main");
    window->WithRect({0, 0, 100, 100});
    window->AddChild("home", {0, 0, 100, 100}).WithPageId("home");
    return window;
  }
};

TEST_F(ProcessResetTest, WindowsOneTestLeftRegisteredAreGoneForTheNext) {
  ComPtr<FakeElement> window = WindowWithPage();
  ComPtr<FakeElement> extra = FakeElement::Make("extra");
  IReportWindowMgr* windows = Ko_GetReportWindowMgr();
  windows->AddWindow(window.get());
  windows->SetExtraWindow(extra.get());
  windows->SetExtraObject(extra.get());
  reporter_->RescanNow();
  ASSERT_EQ((std::vector<std::string>{"zr_pgin"}), DeliveredNames());

  BeginNextTest();
  LONG count = -1;
  windows->GetWindowCount(&count);
  EXPECT_EQ(0, count);
  EXPECT_EQ(1u, extra->RefCount());  // the manager let go of both extras
  reporter_->RescanNow();
  EXPECT_EQ(std::vector<std::string>{}, DeliveredNames());
}

// A kind 10 event scans only after a quiet period since the previous one;
// the previous one of another test does not count.
TEST_F(ProcessResetTest, QuietPeriodOfOneTestDoesNotHoldBackTheNext) {
  ComPtr<FakeElement> window = WindowWithPage();
  Ko_GetReportWindowMgr()->AddWindow(window.get());
  clock_.Advance(5000);
  reporter_->OnHostEvent(10, nullptr, 0, 0);
  ASSERT_EQ((std::vector<std::string>{"zr_pgin"}), DeliveredNames());

  BeginNextTest();
  Ko_GetReportWindowMgr()->AddWindow(window.get());
  reporter_->OnHostEvent(10, nullptr, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"zr_pgin"}), DeliveredNames());
  Ko_GetReportWindowMgr()->RemoveWindow(window.get());
}

}  // namespace
