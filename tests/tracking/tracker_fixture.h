// What the page tracking tests share: the recording poster, a
// rescan timer driven by hand, virtual time, and windows registered with the
// process's report window manager for one test only.
#ifndef TALLYHAWK_TESTS_TRACKING_TRACKER_FIXTURE_H
#define TALLYHAWK_TESTS_TRACKING_TRACKER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost/fake_element.h"
#include "platform/clock.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"
#include "platform/text.h"
#include "tallyhawk/tallyhawk.h"
#include "tracking/app_lifecycle.h"
#include "tracking/host_providers.h"
#include "tracking/page_tracker.h"
#include "tracking/process_state.h"
#include "tracking/recording_poster.h"

namespace trackingtest {

using fakehost::ComPtr;
using fakehost::FakeElement;

inline std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

class ManualRescanTimer : public RescanTimer {
 public:
  uintptr_t StartRescanTimer() override {
    ++starts;
    if (refuse) return 0;
    running = nextId++;
    return running;
  }
  void StopRescanTimer(uintptr_t id) override {
    stopped.push_back(id);
    if (id == running) running = 0;
  }

  int starts = 0;
  bool refuse = false;
  uintptr_t running = 0;
  uintptr_t nextId = 41;
  std::vector<uintptr_t> stopped;
};

// Registers windows with the process's manager and removes them again at
// the end of the test, so every test starts with no window.
class RegisteredWindows {
 public:
  ~RegisteredWindows() {
    for (const auto& window : windows_) Ko_GetReportWindowMgr()->RemoveWindow(window.get());
  }
  FakeElement& Add(const std::string& name, RECT rect) {
    ComPtr<FakeElement> window = FakeElement::Make(name);
    window->WithRect(rect);
    Ko_GetReportWindowMgr()->AddWindow(window.get());
    windows_.push_back(window);
    return *window;
  }

 private:
  std::vector<ComPtr<FakeElement>> windows_;
};

inline bool NoWindowRegistered() {
  IHostElement* window = nullptr;
  return Ko_GetReportWindowMgr()->GetWindowAt(0, &window) != S_OK;
}

inline FakeElement& AddPage(FakeElement& parent, const std::string& pageId, RECT rect) {
  return parent.AddChild(pageId, rect).WithPageId(pageId);
}

inline FakeElement& AddElement(FakeElement& parent, const std::string& elementId, RECT rect,
                               const std::string& pageId = "") {
  FakeElement& element = parent.AddChild(elementId, rect).WithElementId(elementId);
  if (!pageId.empty()) element.WithParams("pgid=" + pageId);
  return element;
}

class TrackerTest : public ::testing::Test {
 protected:
  static constexpr RECT kScreen{0, 0, 1000, 1000};

  void SetUp() override { ASSERT_TRUE(NoWindowRegistered()); }

  // Runs the pending rescan timer one second on, as its expiry would.
  bool FireRescanTimer() {
    clock.Advance(1000);
    return tracker.OnTimer(timer.running);
  }
  HRESULT Event(LONG kind, IHostElement* object) { return tracker.OnHostEvent(kind, object); }

  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
  RecordingPoster poster;
  ManualRescanTimer timer;
  HostProviders providers;
  tracking::ProcessState process;  // a freshly loaded module's
  AppLifecycle lifecycle{poster, providers, process, [this] { tracker.ArmRescanTimer(); }};
  PageTracker tracker{poster, timer, lifecycle, *Ko_GetReportWindowMgr(), process};
  RegisteredWindows windows;
};

}  // namespace trackingtest

#endif
