// The element parameter name table: its entries and its exact-match lookup.
#include "compose/element_param_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(ElementParamNames, MapsEveryEntry) {
  const std::pair<const char*, const char*> expected[] = {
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
  EXPECT_EQ(elementParamNameMap().size(), std::size(expected));
  for (const auto& [name, reporterName] : expected) {
    const std::string* mapped = MapElementParamName(name);
    ASSERT_NE(mapped, nullptr) << name;
    EXPECT_EQ(*mapped, reporterName) << name;
  }
}

TEST(ElementParamNames, MatchesOnlyTheWholeNameExactly) {
  using namespace std::string_literals;
  for (const std::string& name :
       {"ELEM_ID"s, "Elem_id"s, "elem_id_x"s, "elem_i"s, " elem_id"s, "elem_id "s, ""s, "eid"s,
        "pgid"s, "elem_id\0"s, "trigger_source"s,
        // Past the quick screen (a table name's length and first byte) but
        // not in the table; and first bytes at the edges of its bit sets.
        "slem_id"s, "elem_ix"s, "\xE5lem_id"s, "\x7Flem_id"s, "\x80lem_id"s, std::string(64, 'e'),
        std::string(63, 'e')}) {
    EXPECT_EQ(MapElementParamName(name), nullptr) << '"' << name << '"';
  }
}

}  // namespace
