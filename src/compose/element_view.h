// A record of one host object's tracking properties that refers to its
// texts where they lie: what a post reads to make its own copy. A record
// kept elsewhere (an ElementInfo, a scan's node with its texts in the
// tree's store) is posted as a view of itself, so nothing is copied twice.
// Valid only while what it refers to is.
#ifndef TALLYHAWK_COMPOSE_ELEMENT_VIEW_H
#define TALLYHAWK_COMPOSE_ELEMENT_VIEW_H

#include <cstdint>
#include <string_view>

#include "compose/element_info.h"
#include "compose/packed_pairs.h"
#include "tallyhawk/host.h"

struct ElementView {
  std::u16string_view elementId;
  std::u16string_view pageId;
  std::u16string_view params;
  std::u16string_view name;
  std::u16string_view windowName;
  std::u16string_view uniqueId;
  std::u16string_view videoContentId;
  std::u16string_view startType;
  std::u16string_view startReason;
  std::u16string_view contentType;
  std::u16string_view videoLength;
  std::u16string_view videoIndex;
  std::u16string_view playDuration;
  std::u16string_view endReason;
  int64_t appStayMs = 0;
  int64_t pageStayMs = 0;
  int64_t exposureStayMs = 0;
  int32_t pageStep = 0;
  const PackedPairs* paramMap = nullptr;  // null: no pairs
  int32_t clickPolicy = 0;
  int32_t exposurePolicy = 0;
  int32_t exposureEndPolicy = 0;
  IHostElement* hostElement = nullptr;  // not owned
  int32_t createsPage = 0;
  int32_t skipAsCreator = 0;

  ElementView() = default;
  // Every field of `info`, so that a record is posted as it is.
  ElementView(const ElementInfo& info);
};

// A record that owns a copy of everything `view` refers to.
ElementInfo ToElementInfo(const ElementView& view);

#endif
