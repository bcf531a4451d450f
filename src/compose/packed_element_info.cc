// Packing the texts of a record into one block, and unpacking them.
#include "compose/packed_element_info.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace {

using ViewText = std::u16string_view ElementView::*;

// The texts in the order they are packed.
constexpr std::array<ViewText, 14> kTextFields = {
    &ElementView::elementId,    &ElementView::pageId,       &ElementView::params,
    &ElementView::name,         &ElementView::windowName,   &ElementView::uniqueId,
    &ElementView::videoContentId, &ElementView::startType,  &ElementView::startReason,
    &ElementView::contentType,  &ElementView::videoLength,  &ElementView::videoIndex,
    &ElementView::playDuration, &ElementView::endReason};

// The block holds kTexts ends as pairs of code units (32 bits each), then
// the text.
constexpr size_t kEndUnits = 2;

// The ends lie in a char16_t block, which is only sure to be aligned for two bytes, so each is
// copied out with memcpy rather than read through a uint32_t pointer.
uint32_t EndAt(const char16_t* block, size_t i) {
  uint32_t end;
  std::memcpy(&end, block + i * kEndUnits, sizeof end);
  return end;
}

// The last end is also the total length of the texts, so the block needs no separate size field:
// with 14 texts totalling 10 units it is 14 * 2 + 10 = 38 units. A null block counts as 0.
size_t BlockUnits(const char16_t* block, size_t texts) {
  return block ? texts * kEndUnits + EndAt(block, texts - 1) : 0;
}

}  // namespace

PackedElementInfo::PackedElementInfo(const ElementView& info)
    : appStayMs_(info.appStayMs),
      pageStayMs_(info.pageStayMs),
      exposureStayMs_(info.exposureStayMs),
      paramMap_(info.paramMap ? *info.paramMap : PackedPairs()),
      hostElement_(info.hostElement),
      pageStep_(info.pageStep),
      clickPolicy_(info.clickPolicy),
      exposurePolicy_(info.exposurePolicy),
      exposureEndPolicy_(info.exposureEndPolicy),
      createsPage_(info.createsPage),
      skipAsCreator_(info.skipAsCreator) {
  // Ties the field list to the count in the header, which sizes the table of ends and bounds the
  // loops here and in Unpack.
  static_assert(kTextFields.size() == kTexts);
  size_t total = 0;
  for (const ViewText field : kTextFields) total += (info.*field).size();
  // Leaves texts_ null, which Unpack reads back as fourteen empty texts.
  if (total == 0) return;
  // Ends are stored in 32 bits; a larger total would wrap them and break the offsets.
  if (total > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  texts_.reset(new char16_t[kTexts * kEndUnits + total]);
  char16_t* out = texts_.get() + kTexts * kEndUnits;
  uint32_t end = 0;
  for (size_t i = 0; i < kTexts; ++i) {
    const std::u16string_view text = info.*kTextFields[i];
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.empty()) std::memcpy(out + end, text.data(), text.size() * sizeof(char16_t));
    end += static_cast<uint32_t>(text.size());
    // Stored after the addition, so text i runs from end i-1 (0 for the first) to end i. Lengths
    // 3, 0, 2 give ends 3, 3, 5, and the second text comes back empty.
    std::memcpy(texts_.get() + i * kEndUnits, &end, sizeof end);
  }
}

PackedElementInfo::PackedElementInfo(const PackedElementInfo& other)
    : appStayMs_(other.appStayMs_),
      pageStayMs_(other.pageStayMs_),
      exposureStayMs_(other.exposureStayMs_),
      paramMap_(other.paramMap_),
      hostElement_(other.hostElement_),
      pageStep_(other.pageStep_),
      clickPolicy_(other.clickPolicy_),
      exposurePolicy_(other.exposurePolicy_),
      exposureEndPolicy_(other.exposureEndPolicy_),
      createsPage_(other.createsPage_),
      skipAsCreator_(other.skipAsCreator_) {
  // Ends are offsets from the start of the texts, not pointers, so the block stays valid when
  // copied whole.
  if (const size_t units = BlockUnits(other.texts_.get(), kTexts)) {
    texts_.reset(new char16_t[units]);
    std::memcpy(texts_.get(), other.texts_.get(), units * sizeof(char16_t));
  }
}

PackedElementInfo& PackedElementInfo::operator=(const PackedElementInfo& other) {
  // The copy is completed before the move, so a failed allocation leaves this record unchanged.
  if (this != &other) *this = PackedElementInfo(other);
  return *this;
}

// The packed record seen as a view of its block, then copied.
ElementInfo PackedElementInfo::Unpack() const {
  ElementView view;
  if (texts_) {
    const char16_t* text = texts_.get() + kTexts * kEndUnits;
    uint32_t start = 0;
    for (size_t i = 0; i < kTexts; ++i) {
      const uint32_t end = EndAt(texts_.get(), i);
      view.*kTextFields[i] = std::u16string_view(text + start, end - start);
      start = end;
    }
  }
  view.appStayMs = appStayMs_;
  view.pageStayMs = pageStayMs_;
  view.exposureStayMs = exposureStayMs_;
  view.pageStep = pageStep_;
  // Mirrors the constructor, which packs a null paramMap as empty pairs; null and empty therefore
  // both unpack as null here.
  view.paramMap = paramMap_.empty() ? nullptr : &paramMap_;
  view.clickPolicy = clickPolicy_;
  view.exposurePolicy = exposurePolicy_;
  view.exposureEndPolicy = exposureEndPolicy_;
  view.hostElement = hostElement_;
  view.createsPage = createsPage_;
  view.skipAsCreator = skipAsCreator_;
  return ToElementInfo(view);
}
