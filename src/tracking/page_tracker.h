// The reporter's page, element and exposure tracking: reactions to host
// framework events, scans of the visible tree, page entries and exits,
// exposures, clicks, and the page context records every event carries.
// Everything here runs on the host's UI thread and takes no lock.
#ifndef TALLYHAWK_TRACKING_PAGE_TRACKER_H
#define TALLYHAWK_TRACKING_PAGE_TRACKER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "compose/element_info.h"
#include "tallyhawk/host.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/exposure.h"
#include "tracking/page_lookup.h"
#include "tracking/scan_scratch.h"
#include "tracking/visible_tree.h"

// The five records copied into every posted event, and the last entered page.
struct ContextRecords {
  ElementInfo clickPage;
  ElementInfo refPage;
  ElementInfo creationPage;
  ElementInfo creationElement;
  ElementInfo lastClickElement;
  ElementInfo lastEnteredPage;
  // Moves on whenever one of the five posted records may have changed, so a
  // post can tell whether its last snapshot of them still holds.
  uint64_t version = 0;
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
  // Empties visibleSet, releasing its nodes' host objects (detach). From
  // inside a scan it does nothing: the scan installs its own set.
  void ClearVisibleSet();

  // Writable access counts as a change of the records.
  ContextRecords& records() {
    ++records_.version;
    return records_;
  }
  const ContextRecords& records() const { return records_; }
  const VisibleSet& visibleSet() const { return scans_[current_].set; }
  const H5PageMap& h5Pages() const { return h5Pages_; }

  void SetDefaultClickPolicy(int32_t policy) { defaultClickPolicy_ = policy; }
  void SetDefaultExposurePolicy(int32_t policy) { exposures_.SetDefaultPolicy(policy); }
  void SetDefaultExposureEndPolicy(int32_t policy) { exposures_.SetDefaultEndPolicy(policy); }

 private:
  // Click policy 1 reports no click; every other value reports each one.
  static constexpr int32_t kClickNever = 1;

  void OnElementChanged(IUnknown* object);
  void OnElementClicked(IUnknown* object);
  void OnWindowRegistered(IUnknown* object);
  void OnWindowClosed(IUnknown* object);
  void OnQuietPeriodEvent();
  void ReportPageOuts(const VisibleNodeList& pagesGone);
  void ReportPageIns(const VisibleNodeList& pagesNew);
  void UpdateRecordsAfterClick(const ElementInfo& clicked);

  EventPoster& poster_;
  RescanTimer& timer_;
  AppLifecycle& appLifecycle_;
  ExposureReporter exposures_;
  ContextRecords records_;
  // The last scan and the one before it, whose storage the next scan
  // refills; the one before holds no host object between scans.
  std::array<VisibleScan, 2> scans_;
  size_t current_ = 0;
  ScanScratch scratch_;
  VisibleSetDiff diff_;
  H5PageMap h5Pages_;
  std::map<std::u16string, int64_t> pageInTimes_;  // page unique id to its "zr_pgin" time
  int32_t pageStepCounter_ = 0;
  uintptr_t rescanTimerId_ = 0;
  uint32_t quietIntervalMs_ = 1500;
  int32_t defaultClickPolicy_ = 2;
  // Set while a scan runs; a scan asked for from a host callback inside it
  // is skipped.
  bool scanning_ = false;
};

#endif
