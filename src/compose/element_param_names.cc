// The element parameter name table and its exact-match lookup.
#include "compose/element_param_names.h"

// Looks names up in a map filled once from kNames; its transparent comparator takes a string_view
// without a temporary string, and results point into the map itself.
const ElementParamNameMap& elementParamNameMap() {
  static const ElementParamNameMap table = [] {
    ElementParamNameMap names;
    for (const auto& [name, mapped] : element_param_names::kNames) names.emplace(name, mapped);
    return names;
  }();
  return table;
}

const std::string* element_param_names::Find(std::string_view name) {
  const ElementParamNameMap& table = elementParamNameMap();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}
