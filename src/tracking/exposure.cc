// Exposure reporting. Nodes come from the scan's comparison lists; their
// infos are updated in place (page attached, duration set) before posting,
// which copies them.
#include "tracking/exposure.h"

#include "platform/clock.h"
#include "tracking/element_snapshot.h"
#include "tracking/event_codes.h"

namespace {

int32_t Effective(int32_t own, int32_t fallback) { return own >= 1 ? own : fallback; }

}  // namespace

std::u16string ExposureKey(uintptr_t identity, const std::u16string& uniqueId) {
  return FormatIdentity(identity) + u"_" + uniqueId;
}

void ExposureReporter::AttachPage(VisibleTreeNode& node, PageIndex& pages) {
  const VisibleTreeNode* page = pages.Find(node.info());
  if (!page) return;
  node.info().pageId = page->info().pageId;
  node.info().pageStep = page->info().pageStep;
}

void ExposureReporter::ReportExposures(const VisibleNodeList& elementsNew,
                                       const VisibleSet& newSet) {
  PageIndex pages(newSet);
  for (const auto& node : elementsNew) {
    const int32_t policy = Effective(node->exposurePolicy, defaultPolicy_);
    if (policy == kNever) continue;
    const std::u16string key = ExposureKey(node->identity, node->info().uniqueId);
    if (policy == kOnce && reported_.count(key)) continue;
    AttachPage(*node, pages);
    startTimes_[key] = platform::GetClock().NowMs();
    reported_.insert(key);
    poster_.PostEvent(EventCodeName(kExposure), node->info());
  }
}

void ExposureReporter::ReportExposureEnds(const VisibleNodeList& elementsGone,
                                          const VisibleSet& oldSet) {
  PageIndex pages(oldSet);
  for (const auto& node : elementsGone) {
    if (Effective(node->exposureEndPolicy, defaultEndPolicy_) == kNever) continue;
    AttachPage(*node, pages);
    const auto start = startTimes_.find(ExposureKey(node->identity, node->info().uniqueId));
    if (start != startTimes_.end()) {
      node->info().exposureStayMs = platform::GetClock().NowMs() - start->second;
      startTimes_.erase(start);
    }
    poster_.PostEvent(EventCodeName(kExposureEnd), node->info());
  }
}
