// Viewing a record, and copying a view into a record of its own.
#include "compose/element_view.h"

#include <string>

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

ElementInfo ToElementInfo(const ElementView& view) {
  ElementInfo info;
  info.elementId = view.elementId;
  info.pageId = view.pageId;
  info.params = view.params;
  info.name = view.name;
  info.windowName = view.windowName;
  info.uniqueId = view.uniqueId;
  info.videoContentId = view.videoContentId;
  info.startType = view.startType;
  info.startReason = view.startReason;
  info.contentType = view.contentType;
  info.videoLength = view.videoLength;
  info.videoIndex = view.videoIndex;
  info.playDuration = view.playDuration;
  info.endReason = view.endReason;
  info.appStayMs = view.appStayMs;
  info.pageStayMs = view.pageStayMs;
  info.exposureStayMs = view.exposureStayMs;
  info.pageStep = view.pageStep;
  if (view.paramMap) info.paramMap = *view.paramMap;
  info.clickPolicy = view.clickPolicy;
  info.exposurePolicy = view.exposurePolicy;
  info.exposureEndPolicy = view.exposureEndPolicy;
  info.hostElement = view.hostElement;
  info.createsPage = view.createsPage;
  info.skipAsCreator = view.skipAsCreator;
  return info;
}
