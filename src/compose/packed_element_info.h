// An ElementInfo as a queued event keeps it: its fourteen texts in one
// buffer, its numbers and flags beside them, its pairs shared. A queued
// event is thus a few hundred bytes instead of fourteen string objects and
// their heap blocks; the worker unpacks it once, when it composes.
#ifndef TALLYHAWK_COMPOSE_PACKED_ELEMENT_INFO_H
#define TALLYHAWK_COMPOSE_PACKED_ELEMENT_INFO_H

#include <cstdint>
#include <memory>
#include <string>

#include "compose/element_info.h"
#include "compose/element_view.h"
#include "compose/packed_pairs.h"

class PackedElementInfo {
 public:
  PackedElementInfo() = default;
  // Copies what `view` refers to; its pairs are shared, not copied.
  PackedElementInfo(const ElementView& view);
  PackedElementInfo(const ElementInfo& info) : PackedElementInfo(ElementView(info)) {}
  PackedElementInfo(const PackedElementInfo& other);
  PackedElementInfo(PackedElementInfo&&) noexcept = default;
  PackedElementInfo& operator=(const PackedElementInfo& other);
  PackedElementInfo& operator=(PackedElementInfo&&) noexcept = default;
  // An ElementInfo equal to the one packed.
  ElementInfo Unpack() const;
  // Asks the processor to start loading the packed texts and pairs; a hint
  // only.
  void Prefetch() const {
    if (texts_) __builtin_prefetch(texts_.get());
    paramMap_.Prefetch();
  }

 private:
  static constexpr size_t kTexts = 14;

  // Where each text ends, then the texts back to back, in one block; null
  // when every text is empty.
  std::unique_ptr<char16_t[]> texts_;
  int64_t appStayMs_ = 0;
  int64_t pageStayMs_ = 0;
  int64_t exposureStayMs_ = 0;
  PackedPairs paramMap_;
  IHostElement* hostElement_ = nullptr;  // not owned
  int32_t pageStep_ = 0;
  int32_t clickPolicy_ = 0;
  int32_t exposurePolicy_ = 0;
  int32_t exposureEndPolicy_ = 0;
  int32_t createsPage_ = 0;
  int32_t skipAsCreator_ = 0;
};

#endif
