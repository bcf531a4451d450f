// Scans and what they report about pages, and the page context records:
// what clicks and host element events do to them. UI thread only; see
// page_tracker.h.
#include "tracking/page_tracker.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/text.h"
#include "tracking/element_snapshot.h"
#include "tracking/event_codes.h"

namespace {

// Clears a flag when the scope ends, also by an exception.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  ~ScopedFlag() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

PageTracker::PageTracker(EventPoster& poster, RescanTimer& timer, AppLifecycle& appLifecycle,
                         IReportWindowMgr& windows, tracking::ProcessState& process)
    : poster_(poster), timer_(timer), appLifecycle_(appLifecycle), windows_(windows),
      process_(process), exposures_(poster) {}

// Page exits, page entries, exposure starts, exposure ends, each in
// ascending identity. The new scan is built into the storage of the scan
// before last; the last one stays as it is until the reports are done, so a
// failure part way leaves visibleSet as it was: the last tree takes back
// the references it lent to the new one, which the next scan clears.
void PageTracker::Rescan() {
  if (scanning_) return;
  const ScopedFlag scanning(scanning_);
  ++scanGeneration_;
  VisibleScan& last = scans_[current_];
  VisibleScan& next = scans_[1 - current_];
  try {
    VisibleTreeHelper::Scan(&windows_, last, next, scratch_);
    DiffVisibleSets(last.set, next.set, diff_);
    ReportPageOuts(diff_.pagesGone);
    ReportPageIns(diff_.pagesNew);
    exposures_.ReportExposures(diff_.elementsNew, next);
    exposures_.ReportExposureEnds(diff_.elementsGone, last);
  } catch (...) {
    last.tree.Reclaim();
    throw;
  }
  current_ = 1 - current_;
  last.Clear();
}

// Releasing a host object may call into the reporter; the flag keeps a
// scan from starting on the storage being cleared.
void PageTracker::ClearVisibleSet() {
  if (scanning_) return;
  const ScopedFlag clearing(scanning_);
  ++scanGeneration_;
  for (VisibleScan& scan : scans_) scan.Clear();
}

void PageTracker::ReportPageOuts(const VisibleNodeList& pagesGone) {
  for (const auto& node : pagesGone) {
    const auto entered = pageInTimes_.find(node->info().uniqueId);
    if (entered == pageInTimes_.end()) continue;
    node->info().pageStayMs = platform::GetClock().NowMs() - entered->second;
    pageInTimes_.erase(entered);
    poster_.PostEvent(EventCodeName(kPageOut), node->info());
  }
}

void PageTracker::ReportPageIns(const VisibleNodeList& pagesNew) {
  for (const auto& node : pagesNew) {
    // The counter wraps instead of overflowing after 2^31 entries.
    pageStepCounter_ = static_cast<int32_t>(static_cast<uint32_t>(pageStepCounter_) + 1u);
    node->info().pageStep = pageStepCounter_;
    if (node->element) node->element->SetPageStep(pageStepCounter_);
    pageInTimes_[node->info().uniqueId] = platform::GetClock().NowMs();
    if (records_.clickPage.pageId.empty()) {
      records_.refPage = records_.lastEnteredPage;
      ++recordsVersion_;
    }
    if (IsH5Page(node->info())) h5Pages_.Put(node->info().pageId, *node);
    records_.lastEnteredPage = node->info();
    poster_.PostEvent(EventCodeName(kPageIn), node->info());
  }
}

void PageTracker::OnElementClicked(IUnknown* object) {
  const HostElementRef element = QueryHostElement(object);
  ElementInfo clicked = MakeElementInfo(element.get());
  ArmRescanTimer();
  if (clicked.elementId.empty()) return;
  const int32_t policy = clicked.clickPolicy >= 1 ? clicked.clickPolicy : defaultClickPolicy_;
  if (policy == kClickNever) return;
  if (const VisibleTreeNode* page = FindPageNode(clicked, visibleSet())) {
    clicked.pageId = page->info().pageId;
    clicked.pageStep = page->info().pageStep;
    records_.clickPage = page->info();
    ++recordsVersion_;
  }
  poster_.PostEvent(EventCodeName(kClick), clicked);
  UpdateRecordsAfterClick(clicked);
}

// A click on an element of the click page makes that page the referring
// page; on a page-creating element it also records the creation context.
void PageTracker::UpdateRecordsAfterClick(const ElementInfo& clicked) {
  const ElementInfo& page = records_.clickPage;
  if (page.pageId.empty() || !PageIdMatches(clicked, page.pageId)) return;
  ++recordsVersion_;
  if (page.skipAsCreator == 0 && clicked.createsPage != 0) {
    records_.creationElement = clicked;
    records_.creationPage = page;
  }
  records_.lastClickElement = clicked;
  records_.refPage = page;
}

std::shared_ptr<const ContextSnapshot> PageTracker::Snapshot() {
  if (!snapshot_ || snapshotVersion_ != recordsVersion_) {
    snapshot_ = std::make_shared<const ContextSnapshot>(
        ContextSnapshot{records_.clickPage, records_.refPage, records_.creationPage,
                        records_.creationElement, records_.lastClickElement});
    snapshotVersion_ = recordsVersion_;
  }
  return snapshot_;
}

// The records change only when the click page does, so that events from
// one page keep sharing one posted snapshot of them. Events from the page
// the click page was last taken from, with no scan and no record written
// since, skip the comparison of the two records.
void PageTracker::OnElementEvent(const ElementInfo& subject) {
  const VisibleTreeNode* page = FindPageNode(subject, visibleSet());
  if (clickPageSource_ == ClickPageSource{page, scanGeneration_, recordsVersion_}) return;
  const ElementInfo& clickPage = page ? page->info() : records_.lastEnteredPage;
  if (!(records_.clickPage == clickPage)) {
    ++recordsVersion_;
    records_.clickPage = clickPage;
  }
  clickPageSource_ = ClickPageSource{page, scanGeneration_, recordsVersion_};
}

void PageTracker::OnTriggerSource(const PackedPairs& triggerParams) {
  if (ApplyClickContext(triggerParams))
    SetReferringPage(FindH5PageNode(records_.creationElement, h5Pages_));
}

void PageTracker::OnTriggerPlayClick(const PackedPairs& ownParams) {
  if (ApplyClickContext(ownParams))
    SetReferringPage(FindPageNode(records_.creationElement, visibleSet()));
}

// Gives the last clicked and the creation element the pairs (and the "eid")
// of the element that triggered the event; true when there is an "eid".
// The records are written only when this changes them, so that a host
// repeating one trigger keeps sharing one posted snapshot of them.
bool PageTracker::ApplyClickContext(const PackedPairs& pairs) {
  const std::optional<std::string_view> eid = pairs.Find("eid");
  const std::optional<std::u16string> elementId =
      eid ? std::optional<std::u16string>(platform::Utf8ToUtf16(*eid)) : std::nullopt;
  const bool same = records_.lastClickElement.paramMap == pairs &&
                    records_.creationElement.paramMap == pairs &&
                    (!elementId || (records_.lastClickElement.elementId == *elementId &&
                                    records_.creationElement.elementId == *elementId));
  if (!same) {
    ++recordsVersion_;
    records_.lastClickElement.paramMap = pairs;
    records_.creationElement.paramMap = pairs;
    if (elementId) {
      records_.lastClickElement.elementId = *elementId;
      records_.creationElement.elementId = *elementId;
    }
  }
  return elementId.has_value();
}

void PageTracker::SetReferringPage(const VisibleTreeNode* page) {
  if (!page) return;
  if (records_.refPage == page->info() && records_.creationPage == page->info()) return;
  ++recordsVersion_;
  records_.refPage = page->info();
  records_.creationPage = page->info();
}
