// Exposure reporting. Nodes come from the scan's comparison lists; their
// infos are updated in place (page attached, duration set) before posting,
// which copies them.
#include "tracking/exposure.h"

#include <utility>

#include "platform/clock.h"
#include "tracking/element_snapshot.h"
#include "tracking/event_codes.h"

namespace {

int32_t Effective(int32_t own, int32_t fallback) { return own >= 1 ? own : fallback; }

}  // namespace

std::u16string ExposureKey(uintptr_t identity, const std::u16string& uniqueId) {
  char digits[kIdentityDigits];
  const size_t length = IdentityDigits(identity, digits);
  // Made at its full length at once: one allocation per key.
  std::u16string key(length + 1 + uniqueId.size(), u'_');
  for (size_t at = 0; at < length; ++at) key[at] = static_cast<char16_t>(digits[at]);
  std::char_traits<char16_t>::copy(key.data() + length + 1, uniqueId.data(), uniqueId.size());
  return key;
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
    std::u16string key = ExposureKey(node->identity, node->info().uniqueId);
    const bool first = reported_.insert(key).second;
    if (policy == kOnce && !first) continue;
    AttachPage(*node, pages);
    startTimes_[std::move(key)] = platform::GetClock().NowMs();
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
