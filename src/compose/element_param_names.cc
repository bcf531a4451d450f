// The element parameter name table and its exact-match lookup.
#include "compose/element_param_names.h"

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

const std::string* MapElementParamName(std::string_view name) {
  const ElementParamNameMap& table = elementParamNameMap();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}
