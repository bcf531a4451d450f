// What starts a scan: host framework events arm the one-second rescan timer
// or, for kind 10 after a quiet period, scan at once; the timer's expiry
// runs the scan and ends the timer. Also where windows are registered and
// removed. UI thread only.
#include "platform/clock.h"
#include "tracking/element_snapshot.h"
#include "tracking/page_tracker.h"

namespace {

enum HostEventKind : LONG {
  kWindowShown = 1,
  kWindowHidden = 2,
  kElementChanged = 5,
  kElementChangedOther = 6,
  kElementClicked = 7,
  kWindowRegistered = 8,
  kWindowClosed = 9,
  kQuietPeriodEvent = 10,
};

}  // namespace

HRESULT PageTracker::OnHostEvent(LONG kind, IUnknown* object) {
  switch (kind) {
    case kWindowShown: appLifecycle_.OnWindowShown(object); break;
    case kWindowHidden: appLifecycle_.OnWindowHidden(object); break;
    case kElementChanged:
    case kElementChangedOther: OnElementChanged(object); break;
    case kElementClicked: OnElementClicked(object); break;
    case kWindowRegistered: OnWindowRegistered(object); break;
    case kWindowClosed: OnWindowClosed(object); break;
    case kQuietPeriodEvent: OnQuietPeriodEvent(); break;
    default: break;
  }
  return S_OK;
}

void PageTracker::ArmRescanTimer() {
  if (rescanTimerId_ == 0) rescanTimerId_ = timer_.StartRescanTimer();
}

bool PageTracker::OnTimer(uintptr_t id) {
  if (id == 0 || id != rescanTimerId_) return false;
  Rescan();
  timer_.StopRescanTimer(id);
  rescanTimerId_ = 0;
  return true;
}

void PageTracker::OnElementChanged(IUnknown* object) {
  const HostElementRef element = QueryHostElement(object);
  if (!ReadElementId(element.get()).empty()) ArmRescanTimer();
}

// An object without IHostElement is not registered: a null entry would end
// every later tree build at its index and hide the windows after it.
void PageTracker::OnWindowRegistered(IUnknown* object) {
  const HostElementRef element = QueryHostElement(object);
  if (element.get()) windows_.AddWindow(element.get());
}

void PageTracker::OnWindowClosed(IUnknown* object) {
  const HostElementRef element = QueryHostElement(object);
  windows_.RemoveWindow(element.get());
  ArmRescanTimer();
}

// The tick is recorded before the scan, so that a kind 10 event arriving
// from inside the scan counts as following this one.
void PageTracker::OnQuietPeriodEvent() {
  const uint32_t now = platform::GetClock().TickCount();
  const uint32_t previous = process_.lastKind10Tick.exchange(now);
  if (static_cast<uint32_t>(now - previous) > quietIntervalMs_) Rescan();
}
