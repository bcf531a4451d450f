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
#include <unordered_map>
#include <vector>

#include "tracking/event_poster.h"
#include "tracking/page_lookup.h"
#include "tracking/text_hash.h"
#include "tracking/visible_tree.h"

// The key of one exposure, made in `key`: the object's identity as signed
// decimal, "_", and its unique id.
void ExposureKey(uintptr_t identity, std::u16string_view uniqueId, std::u16string& key);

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
  // A copy of `key` that lives as long as the reporter: keys are kept back
  // to back in chunks that are never moved or freed before it.
  std::u16string_view KeepKey(std::u16string_view key);

  // Every key ever reported (kept by KeepKey), with the time of its last
  // "zr_imp" while that exposure has not ended. Looked up by key only, so
  // hashed: a first scan of thousands of elements costs no search per
  // exposure, and one lookup per exposure serves both. Keys are looked up
  // as views of `key_`, a key made in place.
  struct Exposure {
    bool started = false;
    int64_t startMs = 0;
  };
  std::unordered_map<std::u16string_view, Exposure, UnitsHash> reported_;
  std::vector<std::unique_ptr<char16_t[]>> keyChunks_;
  char16_t* keyNext_ = nullptr;  // the first free unit of the last chunk
  size_t keyRoom_ = 0;           // its free units
  std::u16string key_;
  std::u16string identityText_;  // a node's identity's text, made in place
  int32_t defaultPolicy_ = kOnce;
  int32_t defaultEndPolicy_ = kNever;
};

#endif
