// Attaching an element to its page: the element's "pgid" parameter names
// the page, looked up among the visible objects or the entered H5 pages.
// UI thread only.
#ifndef TALLYHAWK_TRACKING_PAGE_LOOKUP_H
#define TALLYHAWK_TRACKING_PAGE_LOOKUP_H

#include <map>
#include <memory>
#include <string>

#include "compose/element_info.h"
#include "tracking/visible_tree.h"

// H5 pages by page id; a later entry with the same page id replaces the node.
using H5PageMap = std::map<std::u16string, std::shared_ptr<VisibleTreeNode>>;

// The node of the first entry of `set`, in identity order, whose host object
// now reports the page id named by the element's "pgid" parameter; null
// when there is no "pgid" or no such entry. Only page ids are read from the
// host. The walk survives the set being changed by a host callback.
std::shared_ptr<VisibleTreeNode> FindPageNode(const ElementInfo& element, const VisibleSet& set);
// The entered H5 page whose page id is the element's "pgid"; null if none.
std::shared_ptr<VisibleTreeNode> FindH5PageNode(const ElementInfo& element, const H5PageMap& pages);
// The element's "pgid" parameter equals `pageId`; false for an empty page id
// or an absent parameter.
bool PageIdMatches(const ElementInfo& element, const std::u16string& pageId);
// The parameter string (never the parameter map) has "is_h5_page" = "1".
bool IsH5Page(const ElementInfo& element);

#endif
