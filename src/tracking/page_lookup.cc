// Page lookups by the "pgid" parameter. Parameter values are UTF-8; page ids
// are compared as UTF-16 code units, exactly and case-sensitively.
#include "tracking/page_lookup.h"

#include <optional>

#include "compose/param_string.h"
#include "platform/text.h"
#include "tracking/element_snapshot.h"

namespace {

// The "pgid" parameter as UTF-16; nothing when it is absent or empty.
std::optional<std::u16string> PageParam(const ElementInfo& element) {
  const std::optional<std::string> pageId = ElementParam(element, "pgid");
  if (!pageId || pageId->empty()) return std::nullopt;
  return platform::Utf8ToUtf16(*pageId);
}

}  // namespace

std::shared_ptr<VisibleTreeNode> PageIndex::Find(const ElementInfo& element) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  if (const auto known = firstByPageId_.find(*pageId); known != firstByPageId_.end())
    return known->second;
  // Everything before the position has been read, so the first match from
  // here on is the first of the whole set.
  while (!exhausted_) {
    const auto entry = lastRead_ ? set_.upper_bound(*lastRead_) : set_.begin();
    if (entry == set_.end()) {
      exhausted_ = true;
      break;
    }
    lastRead_ = entry->first;
    const std::shared_ptr<VisibleTreeNode> node = entry->second;
    std::u16string read = ReadPageId(node->element);
    if (read.empty()) continue;
    const bool match = read == *pageId;
    firstByPageId_.emplace(std::move(read), node);
    if (match) return node;
  }
  return nullptr;
}

// A single lookup reads page ids up to the first match and keeps none.
std::shared_ptr<VisibleTreeNode> FindPageNode(const ElementInfo& element, const VisibleSet& set) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  for (const auto& [identity, node] : set)
    if (ReadPageId(node->element) == *pageId) return node;
  return nullptr;
}

std::shared_ptr<VisibleTreeNode> FindH5PageNode(const ElementInfo& element, const H5PageMap& pages) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  const auto found = pages.find(*pageId);
  return found == pages.end() ? nullptr : found->second;
}

bool PageIdMatches(const ElementInfo& element, const std::u16string& pageId) {
  if (pageId.empty()) return false;
  const std::optional<std::u16string> named = PageParam(element);
  return named && *named == pageId;
}

bool IsH5Page(const ElementInfo& element) {
  if (element.params.empty()) return false;
  const ParamMap params = ParseParamString(element.params);
  const auto found = params.find("is_h5_page");
  return found != params.end() && found->second == "1";
}
