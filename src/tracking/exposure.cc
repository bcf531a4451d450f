// Exposure reporting. Nodes come from the scan's comparison lists; they are
// updated in place (page attached, duration set) and posted as views of
// themselves, which the post copies.
#include "tracking/exposure.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "tracking/element_snapshot.h"
#include "tracking/event_codes.h"

namespace {

int32_t Effective(int32_t own, int32_t fallback) { return own >= 1 ? own : fallback; }

}  // namespace

void ExposureReporter::AttachPage(VisibleTreeNode& node, PageIndex& pages, VisibleTree& tree) {
  if (const VisibleTreeNode* page = pages.Find(node)) node.AttachPage(*page, tree);
}

void ExposureReporter::Post(int code, const VisibleTreeNode& node) {
  poster_.PostEvent(EventCodeName(code), node.View(identityText_));
}

// The new set's page ids were read from the host by this scan, moments
// ago; the old set's are asked anew.
void ExposureReporter::ReportExposures(const VisibleNodeList& elementsNew, VisibleScan& newScan) {
  PageIndex pages(newScan.set, PageIndex::Source::kThisScan);
  reported_.Reserve(elementsNew.size());
  for (const auto& node : elementsNew) {
    const int32_t policy = Effective(node->exposurePolicy, defaultPolicy_);
    if (policy == kNever) continue;
    bool first = false;
    ExposureTable::Exposure& known =
        reported_.FindOrAdd(node->identity, node->UniqueIdText(identityText_), first);
    if (policy == kOnce && !first) continue;
    AttachPage(*node, pages, newScan.tree);
    known = ExposureTable::Exposure{true, platform::GetClock().NowMs()};
    Post(kExposure, *node);
  }
}

void ExposureReporter::ReportExposureEnds(const VisibleNodeList& elementsGone, VisibleScan& oldScan) {
  PageIndex pages(oldScan.set, PageIndex::Source::kHost);
  for (const auto& node : elementsGone) {
    if (Effective(node->exposureEndPolicy, defaultEndPolicy_) == kNever) continue;
    AttachPage(*node, pages, oldScan.tree);
    ExposureTable::Exposure* known =
        reported_.Find(node->identity, node->UniqueIdText(identityText_));
    if (known && known->started) {
      node->info().exposureStayMs = platform::GetClock().NowMs() - known->startMs;
      known->started = false;
    }
    Post(kExposureEnd, *node);
  }
}
