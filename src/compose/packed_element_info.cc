// Packing and unpacking the texts of an ElementInfo.
#include "compose/packed_element_info.h"

namespace {

using Text = std::u16string ElementInfo::*;

// The texts in the order they are packed.
constexpr std::array<Text, 14> kTextFields = {
    &ElementInfo::elementId,    &ElementInfo::pageId,       &ElementInfo::params,
    &ElementInfo::name,         &ElementInfo::windowName,   &ElementInfo::uniqueId,
    &ElementInfo::videoContentId, &ElementInfo::startType,  &ElementInfo::startReason,
    &ElementInfo::contentType,  &ElementInfo::videoLength,  &ElementInfo::videoIndex,
    &ElementInfo::playDuration, &ElementInfo::endReason};

}  // namespace

PackedElementInfo::PackedElementInfo(const ElementInfo& info)
    : appStayMs_(info.appStayMs),
      pageStayMs_(info.pageStayMs),
      exposureStayMs_(info.exposureStayMs),
      paramMap_(info.paramMap),
      hostElement_(info.hostElement),
      pageStep_(info.pageStep),
      clickPolicy_(info.clickPolicy),
      exposurePolicy_(info.exposurePolicy),
      exposureEndPolicy_(info.exposureEndPolicy),
      createsPage_(info.createsPage),
      skipAsCreator_(info.skipAsCreator) {
  static_assert(kTextFields.size() == kTexts);
  size_t total = 0;
  for (const Text field : kTextFields) total += (info.*field).size();
  texts_.reserve(total);
  for (size_t i = 0; i < kTexts; ++i) {
    texts_.append(info.*kTextFields[i]);
    ends_[i] = static_cast<uint32_t>(texts_.size());
  }
}

ElementInfo PackedElementInfo::Unpack() const {
  ElementInfo info;
  size_t start = 0;
  for (size_t i = 0; i < kTexts; ++i) {
    info.*kTextFields[i] = texts_.substr(start, ends_[i] - start);
    start = ends_[i];
  }
  info.appStayMs = appStayMs_;
  info.pageStayMs = pageStayMs_;
  info.exposureStayMs = exposureStayMs_;
  info.pageStep = pageStep_;
  info.paramMap = paramMap_;
  info.clickPolicy = clickPolicy_;
  info.exposurePolicy = exposurePolicy_;
  info.exposureEndPolicy = exposureEndPolicy_;
  info.hostElement = hostElement_;
  info.createsPage = createsPage_;
  info.skipAsCreator = skipAsCreator_;
  return info;
}
