// Page lookups by the "pgid" parameter. Parameter values are UTF-8; page ids
// are compared as UTF-16 code units, exactly and case-sensitively.
#include "tracking/page_lookup.h"

#include <optional>
#include <utility>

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

// The host's current page id of the object of `node`, held while asked, so
// a host that rescans from inside the getter cannot pull it away.
std::u16string HeldPageId(const VisibleTreeNode& node) {
  if (node.element) node.element->AddRef();
  const HostElementRef held(node.element);
  return ReadPageId(held.get());
}

}  // namespace

H5PageMap::~H5PageMap() {
  for (auto& [pageId, page] : pages_)
    if (page.element) page.element->Release();
}

void H5PageMap::Put(const std::u16string& pageId, const VisibleTreeNode& page) {
  if (page.element) page.element->AddRef();
  VisibleTreeNode& entry = pages_[pageId];
  IHostElement* replaced = std::exchange(entry.element, page.element);
  entry.identity = page.identity;
  entry.SetInfo(page.info());
  entry.marked = page.marked;
  entry.visible = page.visible;
  if (replaced) replaced->Release();
}

const VisibleTreeNode* H5PageMap::Find(const std::u16string& pageId) const {
  const auto found = pages_.find(pageId);
  return found == pages_.end() ? nullptr : &found->second;
}

VisibleTreeNode* PageIndex::Find(const ElementInfo& element) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  if (const auto known = firstByPageId_.find(*pageId); known != firstByPageId_.end())
    return known->second;
  // Everything before the position has been read, so the first match from
  // here on is the first of the whole set.
  while (read_ < set_.size()) {
    VisibleTreeNode* node = set_[read_++].node;
    std::u16string read = HeldPageId(*node);
    if (read.empty()) continue;
    const bool match = read == *pageId;
    firstByPageId_.emplace(std::move(read), node);
    if (match) return node;
  }
  return nullptr;
}

// A single lookup reads page ids up to the first match and keeps none.
VisibleTreeNode* FindPageNode(const ElementInfo& element, const VisibleSet& set) {
  const std::optional<std::u16string> pageId = PageParam(element);
  if (!pageId) return nullptr;
  for (size_t at = 0; at < set.size(); ++at) {
    VisibleTreeNode* node = set[at].node;
    if (HeldPageId(*node) == *pageId) return node;
  }
  return nullptr;
}

const VisibleTreeNode* FindH5PageNode(const ElementInfo& element, const H5PageMap& pages) {
  const std::optional<std::u16string> pageId = PageParam(element);
  return pageId ? pages.Find(*pageId) : nullptr;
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
