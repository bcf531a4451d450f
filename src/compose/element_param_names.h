// The fixed translation from the host page's parameter names ("elem_id" ...)
// to the reporter's ("eid" ...), applied to element events that carry a
// "trigger_source" parameter.
#ifndef TALLYHAWK_COMPOSE_ELEMENT_PARAM_NAMES_H
#define TALLYHAWK_COMPOSE_ELEMENT_PARAM_NAMES_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

using ElementParamNameMap = std::map<std::string, std::string, std::less<>>;

// The eleven entries, built on first use and never changed; safe to read
// from any thread.
const ElementParamNameMap& elementParamNameMap();

namespace element_param_names {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kNames = {{
    {"elem_page_id", "pgid"},
    {"elem_id", "eid"},
    {"elem_cid", "cid"},
    {"elem_tab_id", "tab_id"},
    {"elem_tab_idx", "tab_idx"},
    {"elem_mod_id", "mod_id"},
    {"elem_mod_idx", "mod_idx"},
    {"elem_mod_tab_id", "mod_tab_id"},
    {"elem_mod_tab_idx", "mod_tab_idx"},
    {"search_rslt_type_big", "search_rslt_type_big"},
    {"search_rslt_type_small", "search_rslt_type_small"},
}};

// The lengths and first bytes the table's names have: most host names match
// neither and are answered here, inline, without a search of the table.
struct Screen {
  uint64_t lengths = 0;                 // bit n: a name of n bytes (all are shorter than 64)
  std::array<uint64_t, 4> firstBytes{};  // bit b: a name that starts with byte b

  constexpr bool MayHold(std::string_view name) const {
    if (name.empty() || name.size() >= 64 || (lengths >> name.size() & 1) == 0) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    return (firstBytes[first / 64] >> (first % 64) & 1) != 0;
  }
};

inline constexpr Screen kScreen = [] {
  Screen screen;
  for (const auto& [name, mapped] : kNames) {
    screen.lengths |= uint64_t{1} << name.size();
    const auto first = static_cast<unsigned char>(name[0]);
    screen.firstBytes[first / 64] |= uint64_t{1} << (first % 64);
  }
  return screen;
}();

// The table's entry for a name that passed the screen, or null.
const std::string* Find(std::string_view name);

}  // namespace element_param_names

// The reporter name for `name`, or null when the table has none. Exact,
// case-sensitive match of all bytes: no prefix, trimming or case folding.
inline const std::string* MapElementParamName(std::string_view name) {
  return element_param_names::kScreen.MayHold(name) ? element_param_names::Find(name) : nullptr;
}

#endif
