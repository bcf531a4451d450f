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

void ExposureKey(uintptr_t identity, const std::u16string& uniqueId, std::u16string& key) {
  char digits[kIdentityDigits];
  const size_t length = IdentityDigits(identity, digits);
  key.resize(length + 1 + uniqueId.size());
  for (size_t at = 0; at < length; ++at) key[at] = static_cast<char16_t>(digits[at]);
  key[length] = u'_';
  std::char_traits<char16_t>::copy(key.data() + length + 1, uniqueId.data(), uniqueId.size());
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
    ExposureKey(node->identity, node->info().uniqueId, key_);
    auto known = reported_.find(std::u16string_view(key_));
    const bool first = known == reported_.end();
    if (first) known = reported_.emplace(key_).first;
    if (policy == kOnce && !first) continue;
    const std::u16string_view reportedKey = *known;
    AttachPage(*node, pages);
    startTimes_[reportedKey] = platform::GetClock().NowMs();
    poster_.PostEvent(EventCodeName(kExposure), node->info());
  }
}

void ExposureReporter::ReportExposureEnds(const VisibleNodeList& elementsGone,
                                          const VisibleSet& oldSet) {
  PageIndex pages(oldSet);
  for (const auto& node : elementsGone) {
    if (Effective(node->exposureEndPolicy, defaultEndPolicy_) == kNever) continue;
    AttachPage(*node, pages);
    ExposureKey(node->identity, node->info().uniqueId, key_);
    const auto start = startTimes_.find(std::u16string_view(key_));
    if (start != startTimes_.end()) {
      node->info().exposureStayMs = platform::GetClock().NowMs() - start->second;
      startTimes_.erase(start);
    }
    poster_.PostEvent(EventCodeName(kExposureEnd), node->info());
  }
}
