// The element parameter name table and its exact-match lookup.
#include "compose/element_param_names.h"

#include <bitset>
#include <cstdint>

const ElementParamNameMap& elementParamNameMap() {
  static const ElementParamNameMap table = {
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
  };
  return table;
}

namespace {

// The lengths and first bytes the table's names have: most host names match
// neither and are answered without a search of the table.
struct NameScreen {
  uint64_t lengths = 0;  // bit n: a name of n bytes (all are shorter than 64)
  std::bitset<256> firstBytes;

  bool MayHold(std::string_view name) const {
    return name.size() < 64 && (lengths >> name.size() & 1) != 0 &&
           (name.empty() || firstBytes[static_cast<unsigned char>(name[0])]);
  }
};

NameScreen ScreenOf(const ElementParamNameMap& table) {
  NameScreen screen;
  for (const auto& [name, mapped] : table) {
    screen.lengths |= uint64_t{1} << name.size();
    if (!name.empty()) screen.firstBytes.set(static_cast<unsigned char>(name[0]));
  }
  return screen;
}

}  // namespace

const std::string* MapElementParamName(std::string_view name) {
  static const NameScreen screen = ScreenOf(elementParamNameMap());
  if (!screen.MayHold(name)) return nullptr;
  const ElementParamNameMap& table = elementParamNameMap();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}
