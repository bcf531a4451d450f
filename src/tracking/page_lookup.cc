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
  const ParamMap params = GetElementParams(element);
  const auto found = params.find("pgid");
  if (found == params.end() || found->second.empty()) return std::nullopt;
  return platform::Utf8ToUtf16(found->second);
}

}  // namespace

std::shared_ptr<VisibleTreeNode> FindPageNode(const ElementInfo& element, const VisibleSet& set) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  // The position is carried as a key, not an iterator, because the host may
  // call back into the reporter from GetPageId and replace the set.
  for (auto entry = set.begin(); entry != set.end();) {
    const uintptr_t identity = entry->first;
    const std::shared_ptr<VisibleTreeNode> node = entry->second;
    if (ReadPageId(node->element) == *pageId) return node;
    entry = set.upper_bound(identity);
  }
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
