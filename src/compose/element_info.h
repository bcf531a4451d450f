// The snapshot of one host object's tracking properties. Every posted event
// carries one as its subject; the reporter keeps six as page context
// records. A value type: copies are deep, except that the user-defined
// pairs are an immutable block shared by the copies.
#ifndef TALLYHAWK_COMPOSE_ELEMENT_INFO_H
#define TALLYHAWK_COMPOSE_ELEMENT_INFO_H

#include <cstdint>
#include <cstring>
#include <string>

#include "compose/packed_pairs.h"
#include "tallyhawk/host.h"

struct ElementInfo {
  std::u16string elementId;
  std::u16string pageId;
  std::u16string params;
  std::u16string name;
  std::u16string windowName;
  std::u16string uniqueId;
  std::u16string videoContentId;
  std::u16string startType;
  std::u16string startReason;
  std::u16string contentType;
  std::u16string videoLength;
  std::u16string videoIndex;
  std::u16string playDuration;
  std::u16string endReason;
  int64_t appStayMs = 0;
  int64_t pageStayMs = 0;
  int64_t exposureStayMs = 0;
  int32_t pageStep = 0;
  // When non-empty, used instead of parsing `params` by every "pgid" lookup.
  PackedPairs paramMap;
  int32_t clickPolicy = 0;
  int32_t exposurePolicy = 0;
  int32_t exposureEndPolicy = 0;
  // The object the snapshot was taken from; not owned, null when built by hand.
  IHostElement* hostElement = nullptr;
  int32_t createsPage = 0;
  int32_t skipAsCreator = 0;

  // Every field equal; lets a caller skip replacing a record with its equal.
  // Texts are compared as bytes: for equality that is the same, and much
  // quicker than unit by unit.
  bool operator==(const ElementInfo& other) const {
    auto same = [](const std::u16string& a, const std::u16string& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
    };
    return same(elementId, other.elementId) && same(pageId, other.pageId) && same(params, other.params) &&
           same(name, other.name) && same(windowName, other.windowName) && same(uniqueId, other.uniqueId) &&
           same(videoContentId, other.videoContentId) && same(startType, other.startType) &&
           same(startReason, other.startReason) && same(contentType, other.contentType) &&
           same(videoLength, other.videoLength) && same(videoIndex, other.videoIndex) &&
           same(playDuration, other.playDuration) && same(endReason, other.endReason) &&
           appStayMs == other.appStayMs && pageStayMs == other.pageStayMs &&
           exposureStayMs == other.exposureStayMs && pageStep == other.pageStep && paramMap == other.paramMap &&
           clickPolicy == other.clickPolicy && exposurePolicy == other.exposurePolicy &&
           exposureEndPolicy == other.exposureEndPolicy && hostElement == other.hostElement &&
           createsPage == other.createsPage && skipAsCreator == other.skipAsCreator;
  }
};

#endif
