// Exposure starts and ends ("zr_imp", "zr_imp_end") from the elements that
// entered or left the visible set, under each element's policies or the
// reporter's defaults. UI thread only.
#ifndef TALLYHAWK_TRACKING_EXPOSURE_H
#define TALLYHAWK_TRACKING_EXPOSURE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/event_poster.h"
#include "tracking/exposure_table.h"
#include "tracking/page_lookup.h"
#include "tracking/text_hash.h"
#include "tracking/visible_tree.h"

class ExposureReporter {
 public:
  // Exposure policy 1 reports nothing, 2 once per key for the reporter's
  // lifetime, anything else every time; end policy 1 reports nothing.
  static constexpr int32_t kNever = 1;
  static constexpr int32_t kOnce = 2;

  explicit ExposureReporter(EventPoster& poster) : poster_(poster) {}

  // Posts "zr_imp" for each node of `elementsNew` that its policy allows,
  // with the page found in the new scan's set attached to the node.
  void ReportExposures(const VisibleNodeList& elementsNew, VisibleScan& newScan);
  // Posts "zr_imp_end" for each node of `elementsGone` that its end policy
  // allows, with the time since its start (0 when none was recorded).
  void ReportExposureEnds(const VisibleNodeList& elementsGone, VisibleScan& oldScan);

  void SetDefaultPolicy(int32_t policy) { defaultPolicy_ = policy; }
  void SetDefaultEndPolicy(int32_t policy) { defaultEndPolicy_ = policy; }

 private:
  static void AttachPage(VisibleTreeNode& node, PageIndex& pages, VisibleTree& tree);
  void Post(int code, const VisibleTreeNode& node);

  EventPoster& poster_;
  ExposureTable reported_;
  std::u16string identityText_;  // a node's identity's text, made in place
  int32_t defaultPolicy_ = kOnce;
  int32_t defaultEndPolicy_ = kNever;
};

#endif
