// Viewing a record, and copying a view into a record of its own.
#include "compose/element_view.h"

#include <string>
#include <string_view>

// Converts between a record that owns its texts and a view that only points at them. The
// constructor copies numbers and the host pointer but refers to texts and pairs where they lie, so
// the record must outlive the view and its strings must not change meanwhile. An empty pair block
// becomes a null pointer, which ToElementInfo turns back into an empty block, so both directions
// agree on what "no pairs" means.
ElementView::ElementView(const ElementInfo& info)
    : elementId(info.elementId),
      pageId(info.pageId),
      params(info.params),
      name(info.name),
      windowName(info.windowName),
      uniqueId(info.uniqueId),
      videoContentId(info.videoContentId),
      startType(info.startType),
      startReason(info.startReason),
      contentType(info.contentType),
      videoLength(info.videoLength),
      videoIndex(info.videoIndex),
      playDuration(info.playDuration),
      endReason(info.endReason),
      appStayMs(info.appStayMs),
      pageStayMs(info.pageStayMs),
      exposureStayMs(info.exposureStayMs),
      pageStep(info.pageStep),
      paramMap(info.paramMap.empty() ? nullptr : &info.paramMap),
      clickPolicy(info.clickPolicy),
      exposurePolicy(info.exposurePolicy),
      exposureEndPolicy(info.exposureEndPolicy),
      hostElement(info.hostElement),
      createsPage(info.createsPage),
      skipAsCreator(info.skipAsCreator) {}

namespace {

// A record's texts start empty, and most stay so: assigning an empty view
// would still cost a call each.
void Put(std::u16string& field, std::u16string_view text) {
  if (!text.empty()) field.assign(text);
}

}  // namespace

// Fills a default-built record, so a text skipped for being empty is still empty in the result.
// The strings get storage of their own; the host pointer is copied as it is and stays unowned.
ElementInfo ToElementInfo(const ElementView& view) {
  ElementInfo info;
  Put(info.elementId, view.elementId);
  Put(info.pageId, view.pageId);
  Put(info.params, view.params);
  Put(info.name, view.name);
  Put(info.windowName, view.windowName);
  Put(info.uniqueId, view.uniqueId);
  Put(info.videoContentId, view.videoContentId);
  Put(info.startType, view.startType);
  Put(info.startReason, view.startReason);
  Put(info.contentType, view.contentType);
  Put(info.videoLength, view.videoLength);
  Put(info.videoIndex, view.videoIndex);
  Put(info.playDuration, view.playDuration);
  Put(info.endReason, view.endReason);
  info.appStayMs = view.appStayMs;
  info.pageStayMs = view.pageStayMs;
  info.exposureStayMs = view.exposureStayMs;
  info.pageStep = view.pageStep;
  // Null leaves the record's own empty pairs in place; otherwise the copy shares the immutable
  // block.
  if (view.paramMap) info.paramMap = *view.paramMap;
  info.clickPolicy = view.clickPolicy;
  info.exposurePolicy = view.exposurePolicy;
  info.exposureEndPolicy = view.exposureEndPolicy;
  info.hostElement = view.hostElement;
  info.createsPage = view.createsPage;
  info.skipAsCreator = view.skipAsCreator;
  return info;
}
