// Attaching an element to its page: the element's "pgid" parameter names
// the page, looked up among the visible objects or the entered H5 pages.
// UI thread only.
#ifndef TALLYHAWK_TRACKING_PAGE_LOOKUP_H
#define TALLYHAWK_TRACKING_PAGE_LOOKUP_H

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "compose/element_info.h"
#include "tracking/text_hash.h"
#include "tracking/visible_tree.h"

// H5 pages by page id, each a copy of the page's node as it was entered
// that holds its own reference to the host object; a later entry with the
// same page id replaces the earlier one. Entries are never removed.
class H5PageMap {
 public:
  H5PageMap() = default;
  H5PageMap(const H5PageMap&) = delete;
  H5PageMap& operator=(const H5PageMap&) = delete;
  ~H5PageMap();

  void Put(const std::u16string& pageId, const VisibleTreeNode& page);
  // The entry of `pageId`, or null.
  const VisibleTreeNode* Find(const std::u16string& pageId) const;
  size_t size() const { return pages_.size(); }

 private:
  std::map<std::u16string, VisibleTreeNode> pages_;
};

// Page lookups in one set for the length of one scan: each entry's page id
// is read at most once, and only as far along the set as a lookup has
// needed, so a scan costs at most one read per entry however many elements
// look up their page. The ids are the host's (kHost), or, for the set the
// scan has just built, the snapshots this scan took of the same objects
// (kThisScan). Results equal reading every id anew as long as the host does
// not change page ids during the scan. The walk is positioned by index and
// holds each object while asking it, so a host that rescans from inside a
// getter cannot pull the object away under it.
class PageIndex {
 public:
  enum class Source { kHost, kThisScan };
  PageIndex(const VisibleSet& set, Source source) : set_(set), source_(source) {}

  // The node of the first entry of the set, in identity order, whose host
  // object reports the page id named by the element's "pgid" parameter;
  // null when there is no "pgid" or no such entry.
  VisibleTreeNode* Find(const ElementInfo& element);
  // The same for the element of `node`, read from its record when it has
  // one, else from its snapshot (which has no parameter map).
  VisibleTreeNode* Find(const VisibleTreeNode& node);

 private:
  VisibleTreeNode* FindPageId(std::u16string_view pageId);

  const VisibleSet& set_;
  Source source_;
  // Page ids are looked up as views into the elements' texts.
  using PageIds = std::unordered_map<std::u16string, VisibleTreeNode*, UnitsHash, std::equal_to<>>;
  PageIds firstByPageId_;
  // The entry the last lookup found: elements of one page tend to follow
  // each other, so it is compared before the table is asked.
  const PageIds::value_type* lastFound_ = nullptr;
  size_t read_ = 0;  // entries read so far
};

// One lookup as PageIndex::Find does it, reading page ids afresh. The node
// belongs to the set's scan: valid until the next scan ends.
VisibleTreeNode* FindPageNode(const ElementInfo& element, const VisibleSet& set);
// The entered H5 page whose page id is the element's "pgid"; null if none.
const VisibleTreeNode* FindH5PageNode(const ElementInfo& element, const H5PageMap& pages);
// The element's "pgid" parameter equals `pageId`; false for an empty page id
// or an absent parameter.
bool PageIdMatches(const ElementInfo& element, const std::u16string& pageId);
// The parameter string (never the parameter map) has "is_h5_page" = "1".
bool IsH5Page(const ElementInfo& element);

#endif
