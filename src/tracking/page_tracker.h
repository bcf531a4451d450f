// The reporter's page, element and exposure tracking: reactions to host
// framework events, scans of the visible tree, page entries and exits,
// exposures, clicks, and the page context records every event carries.
// Everything here runs on the host's UI thread and takes no lock.
#ifndef TALLYHAWK_TRACKING_PAGE_TRACKER_H
#define TALLYHAWK_TRACKING_PAGE_TRACKER_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "compose/element_info.h"
#include "tallyhawk/host.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/visible_tree.h"

// The five records copied into every posted event, and the last entered page.
struct ContextRecords {
  ElementInfo clickPage;
  ElementInfo refPage;
  ElementInfo creationPage;
  ElementInfo creationElement;
  ElementInfo lastClickElement;
  ElementInfo lastEnteredPage;
};

// Starts and stops the one-second rescan timer on the reporter's timers.
class RescanTimer {
 public:
  // Starts a 1000 ms timer whose expiry reaches PageTracker::OnTimer; the
  // timer id, or 0 when none could be made.
  virtual uintptr_t Start() = 0;
  virtual void Stop(uintptr_t id) = 0;

 protected:
  ~RescanTimer() = default;
};

// H5 pages by page id; a later entry with the same page id replaces the node.
using H5PageMap = std::map<std::u16string, std::shared_ptr<VisibleTreeNode>>;

class PageTracker {
 public:
  PageTracker(EventPoster& poster, RescanTimer& timer, AppLifecycle& appLifecycle);

  // The ten kinds of host framework event; kinds 1 and 2 go to the app
  // lifecycle. Returns 0.
  HRESULT OnHostEvent(LONG kind, IUnknown* object);
  void ArmRescanTimer();
  // True when `id` was the rescan timer (the scan has then run).
  bool OnTimer(uintptr_t id);
  void Rescan();
  // Empties visibleSet, releasing its nodes (detach).
  void ClearVisibleSet();

  ContextRecords& records() { return records_; }
  const VisibleSet& visibleSet() const { return visibleSet_; }
  const H5PageMap& h5Pages() const { return h5Pages_; }

  void SetDefaultClickPolicy(int32_t policy) { defaultClickPolicy_ = policy; }
  void SetDefaultExposurePolicy(int32_t policy) { defaultExposurePolicy_ = policy; }
  void SetDefaultExposureEndPolicy(int32_t policy) { defaultExposureEndPolicy_ = policy; }

 private:
  EventPoster& poster_;
  RescanTimer& timer_;
  AppLifecycle& appLifecycle_;
  ContextRecords records_;
  VisibleSet visibleSet_;
  H5PageMap h5Pages_;
  std::map<std::u16string, int64_t> pageInTimes_;
  std::map<std::u16string, int64_t> exposureStartTimes_;
  std::set<std::u16string> reportedExposures_;
  int32_t pageStepCounter_ = 0;
  uintptr_t rescanTimerId_ = 0;
  uint32_t quietIntervalMs_ = 1500;
  int32_t defaultClickPolicy_ = 2;
  int32_t defaultExposurePolicy_ = 2;
  int32_t defaultExposureEndPolicy_ = 1;
};

#endif
