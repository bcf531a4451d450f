// The fixed translation from the host page's parameter names ("elem_id" ...)
// to the reporter's ("eid" ...), applied to element events that carry a
// "trigger_source" parameter.
#ifndef TALLYHAWK_COMPOSE_ELEMENT_PARAM_NAMES_H
#define TALLYHAWK_COMPOSE_ELEMENT_PARAM_NAMES_H

#include <functional>
#include <map>
#include <string>
#include <string_view>

using ElementParamNameMap = std::map<std::string, std::string, std::less<>>;

// The eleven entries, built on first use and never changed; safe to read
// from any thread.
const ElementParamNameMap& elementParamNameMap();

// The reporter name for `name`, or null when the table has none. Exact,
// case-sensitive match of all bytes: no prefix, trimming or case folding.
const std::string* MapElementParamName(std::string_view name);

#endif
