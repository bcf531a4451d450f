// Attaching an element to its page: the element's "pgid" parameter names
// the page, looked up among the visible objects or the entered H5 pages.
// UI thread only.
#ifndef TALLYHAWK_TRACKING_PAGE_LOOKUP_H
#define TALLYHAWK_TRACKING_PAGE_LOOKUP_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "compose/element_info.h"
#include "tracking/visible_tree.h"

// H5 pages by page id; a later entry with the same page id replaces the node.
using H5PageMap = std::map<std::u16string, std::shared_ptr<VisibleTreeNode>>;

// Page lookups in one set for the length of one scan: each entry's page id
// is read from the host at most once, and only as far along the set as a
// lookup has needed, so a scan costs at most one read per entry however
// many elements look up their page. Results equal reading every id anew as
// long as the host does not change page ids during the scan. The walk is
// positioned by key, so it survives `set` being changed meanwhile.
class PageIndex {
 public:
  explicit PageIndex(const VisibleSet& set) : set_(set) {}

  // The node of the first entry of the set, in identity order, whose host
  // object reports the page id named by the element's "pgid" parameter;
  // null when there is no "pgid" or no such entry.
  std::shared_ptr<VisibleTreeNode> Find(const ElementInfo& element);

 private:
  const VisibleSet& set_;
  std::unordered_map<std::u16string, std::shared_ptr<VisibleTreeNode>> firstByPageId_;
  std::optional<uintptr_t> lastRead_;  // identity of the last entry read
  bool exhausted_ = false;
};

// One lookup as PageIndex::Find does it, reading page ids afresh.
std::shared_ptr<VisibleTreeNode> FindPageNode(const ElementInfo& element, const VisibleSet& set);
// The entered H5 page whose page id is the element's "pgid"; null if none.
std::shared_ptr<VisibleTreeNode> FindH5PageNode(const ElementInfo& element, const H5PageMap& pages);
// The element's "pgid" parameter equals `pageId`; false for an empty page id
// or an absent parameter.
bool PageIdMatches(const ElementInfo& element, const std::u16string& pageId);
// The parameter string (never the parameter map) has "is_h5_page" = "1".
bool IsH5Page(const ElementInfo& element);

#endif
