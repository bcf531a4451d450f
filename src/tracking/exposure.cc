// Exposure reporting. Nodes come from the scan's comparison lists; they are
// updated in place (page attached, duration set) and posted as views of
// themselves, which the post copies.
#include "tracking/exposure.h"

#include <utility>

#include "platform/clock.h"
#include "tracking/element_snapshot.h"
#include "tracking/event_codes.h"

namespace {

int32_t Effective(int32_t own, int32_t fallback) { return own >= 1 ? own : fallback; }

}  // namespace

void ExposureKey(uintptr_t identity, std::u16string_view uniqueId, std::u16string& key) {
  char digits[kIdentityDigits];
  const size_t length = IdentityDigits(identity, digits);
  key.resize(length + 1 + uniqueId.size());
  for (size_t at = 0; at < length; ++at) key[at] = static_cast<char16_t>(digits[at]);
  key[length] = u'_';
  std::char_traits<char16_t>::copy(key.data() + length + 1, uniqueId.data(), uniqueId.size());
}

void ExposureReporter::AttachPage(VisibleTreeNode& node, PageIndex& pages, VisibleTree& tree) {
  if (const VisibleTreeNode* page = pages.Find(node)) node.AttachPage(*page, tree);
}

void ExposureReporter::Post(int code, const VisibleTreeNode& node) {
  poster_.PostEvent(EventCodeName(code), node.View(identityText_));
}

void ExposureReporter::ReportExposures(const VisibleNodeList& elementsNew, VisibleScan& newScan) {
  PageIndex pages(newScan.set);
  for (const auto& node : elementsNew) {
    const int32_t policy = Effective(node->exposurePolicy, defaultPolicy_);
    if (policy == kNever) continue;
    ExposureKey(node->identity, node->UniqueIdText(identityText_), key_);
    auto known = reported_.find(std::u16string_view(key_));
    const bool first = known == reported_.end();
    if (first) known = reported_.emplace(key_).first;
    if (policy == kOnce && !first) continue;
    const std::u16string_view reportedKey = *known;
    AttachPage(*node, pages, newScan.tree);
    startTimes_[reportedKey] = platform::GetClock().NowMs();
    Post(kExposure, *node);
  }
}

void ExposureReporter::ReportExposureEnds(const VisibleNodeList& elementsGone, VisibleScan& oldScan) {
  PageIndex pages(oldScan.set);
  for (const auto& node : elementsGone) {
    if (Effective(node->exposureEndPolicy, defaultEndPolicy_) == kNever) continue;
    AttachPage(*node, pages, oldScan.tree);
    ExposureKey(node->identity, node->UniqueIdText(identityText_), key_);
    const auto start = startTimes_.find(std::u16string_view(key_));
    if (start != startTimes_.end()) {
      node->SetExposureStay(platform::GetClock().NowMs() - start->second);
      startTimes_.erase(start);
    }
    Post(kExposureEnd, *node);
  }
}
