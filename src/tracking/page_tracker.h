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
#include <optional>
#include <string>

#include "compose/context_snapshot.h"
#include "compose/element_info.h"
#include "compose/packed_pairs.h"
#include "tallyhawk/host.h"
#include "tallyhawk/report_window_mgr.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/exposure.h"
#include "tracking/page_lookup.h"
#include "tracking/process_state.h"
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
};

// Starts and stops the one-second rescan timer on the reporter's timers.
class RescanTimer {
 public:
  // Starts a 1000 ms timer whose expiry reaches PageTracker::OnTimer; the
  // timer id, or 0 when none could be made.
  virtual uintptr_t StartRescanTimer() = 0;
  virtual void StopRescanTimer(uintptr_t id) = 0;

 protected:
  ~RescanTimer() = default;
};

class PageTracker {
 public:
  // `windows` is the report window manager whose windows are scanned and
  // which host events register and remove; `process` holds the values kept
  // once per process. Both outlive the tracker.
  PageTracker(EventPoster& poster, RescanTimer& timer, AppLifecycle& appLifecycle,
              IReportWindowMgr& windows, tracking::ProcessState& process);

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

  // What a host element or video event does to the records. Its subject's
  // page among the visible objects, else the last entered page, becomes the
  // click page; call before the event is posted.
  void OnElementEvent(const ElementInfo& subject);
  // An event with "trigger_source": the triggering element's pairs (and
  // "eid") go to the last clicked and the creation element; with an "eid",
  // the creation element's entered H5 page becomes the referring page. Call
  // before the event is posted.
  void OnTriggerSource(const PackedPairs& triggerParams);
  // A "zr_clck" with "trigger_play": the same from the event's own pairs,
  // the referring page looked up among the visible objects. Call after the
  // event is posted.
  void OnTriggerPlayClick(const PackedPairs& ownParams);

  const ContextRecords& records() const { return records_; }
  // The five posted records as an immutable snapshot, rebuilt only when one
  // of them may have changed since the last call, so posts in between share it.
  std::shared_ptr<const ContextSnapshot> Snapshot();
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
  bool ApplyClickContext(const PackedPairs& pairs);
  void SetReferringPage(const VisibleTreeNode* page);

  EventPoster& poster_;
  RescanTimer& timer_;
  AppLifecycle& appLifecycle_;
  IReportWindowMgr& windows_;
  tracking::ProcessState& process_;
  ExposureReporter exposures_;
  ContextRecords records_;
  // Moves on whenever one of the five posted records may have changed, so
  // Snapshot can tell whether its last snapshot still holds.
  uint64_t recordsVersion_ = 0;
  std::shared_ptr<const ContextSnapshot> snapshot_;
  uint64_t snapshotVersion_ = 0;  // the records' version snapshot_ was taken at
  // Moves on at every scan and clearing: a node's record, its storage and
  // the last entered page change only then.
  uint64_t scanGeneration_ = 0;
  // Where the click page was last taken from by a host element event (a
  // node, or the last entered page when null) and when; while all three
  // still hold, the click page already equals its source.
  struct ClickPageSource {
    const VisibleTreeNode* page = nullptr;
    uint64_t scanGeneration = 0;
    uint64_t recordsVersion = 0;
    bool operator==(const ClickPageSource&) const = default;
  };
  std::optional<ClickPageSource> clickPageSource_;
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
