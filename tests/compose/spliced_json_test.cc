// A spliced object's text must be exactly what the writer gives for the
// whole object, wherever the written members fall around the spliced names.
#include "compose/spliced_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compose/compact_json.h"

namespace {

// An absent optional means that Splice is not called for that name at all, which differs from
// splicing the JSON text of an empty string.
struct SpliceCase {
  const char* what;
  std::vector<std::pair<std::string, Json::Value>> written;  // in order of writing
  std::optional<Json::Value> first;                          // "cre_pg"
  std::optional<Json::Value> second;                         // "ref_pg"
};

// Assigns in the order given, so a repeated name keeps its last value.
Json::Value Object(std::vector<std::pair<std::string, Json::Value>> members) {
  Json::Value object(Json::objectValue);
  for (auto& [name, value] : members) object[name] = std::move(value);
  return object;
}

class SplicedJson : public testing::TestWithParam<SpliceCase> {};

// Builds the same object twice, once whole and once with two members supplied as ready-made text,
// and requires both outputs to match byte for byte.
TEST_P(SplicedJson, GivesTheWritersTextOfTheWholeObject) {
  const SpliceCase& c = GetParam();
  Json::Value whole(Json::objectValue);
  // The position of a name in this list is the index that Splice takes: 0 for "cre_pg" and 1 for
  // "ref_pg".
  compose::SplicedObject<2> spliced({"cre_pg", "ref_pg"});
  for (const auto& [name, value] : c.written) {
    whole[name] = value;
    spliced[name] = value;
  }
  // Declared outside the blocks below because Splice is handed a pointer, and the text must still
  // exist when the object is written at the end.
  std::optional<std::string> firstText, secondText;
  if (c.first) {
    // Assigned after the written members, so the expected object also has the spliced value
    // replace a written one of the same name.
    whole["cre_pg"] = *c.first;
    firstText = compose::ToCompactJson(*c.first);
    spliced.Splice(0, &*firstText);
  }
  if (c.second) {
    whole["ref_pg"] = *c.second;
    secondText = compose::ToCompactJson(*c.second);
    spliced.Splice(1, &*secondText);
  }
  EXPECT_EQ(spliced.ToCompactJson(), compose::ToCompactJson(whole)) << c.what;
}

// Holds non-ASCII text and quotes, so its compact text already contains escapes. Escaping it again
// while splicing would break the comparison.
const Json::Value kPage = Object({{"pgid", "p2"}, {"pg_stp", "3"}, {"t", "\u70ed\u95e8 \"x\""}});

// The names are picked for where they sort. In byte order "cre" falls before "cre_pg", "pgid"
// between the two spliced names, and "ref_pg0" and "~" after "ref_pg". The strings with an
// embedded NUL need their explicit length, or they would end at it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplicedJson,
    testing::Values(
        SpliceCase{"nothing at all", {}, std::nullopt, std::nullopt},
        SpliceCase{"only spliced members", {}, kPage, Json::Value("")},
        SpliceCase{"written members only", {{"b", "1"}, {"a", "2"}}, std::nullopt, std::nullopt},
        SpliceCase{"members before, between and after",
                   {{"z", "1"}, {"a", "2"}, {"pgid", "p"}, {"cre", "3"}, {"ref_pg0", "4"}, {"~", "5"}},
                   kPage,
                   kPage},
        SpliceCase{"names that share a prefix with the spliced ones",
                   {{"cre_pf", "1"}, {"cre_pg_", "2"}, {"cre_ph", "3"}, {"ref_p", "4"}, {"ref_pgz", "5"}},
                   kPage,
                   std::nullopt},
        SpliceCase{"a written member under a spliced name is replaced",
                   {{"cre_pg", "mine"}, {"ref_pg", "mine too"}, {"a", "1"}},
                   kPage,
                   kPage},
        SpliceCase{"a written member under an absent spliced name stays",
                   {{"cre_pg", "mine"}, {"ref_pg", "kept"}, {"a", "1"}},
                   std::nullopt,
                   kPage},
        SpliceCase{"a member written twice keeps its last value",
                   {{"pgid", "first"}, {"pgid", "second"}},
                   std::nullopt,
                   kPage},
        SpliceCase{"empty, escaped and non-ASCII names and values",
                   {{"", "empty name"},
                    {"q\"uote", "back\\slash"},
                    {std::string("n\0ul", 4), std::string("v\0", 2)},
                    {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"},
                    {"\x7F", "\t\n"}},
                   kPage,
                   kPage},
        SpliceCase{"nested written values",
                   {{"obj", Object({{"k", "v"}})}, {"s", Object({})}}, std::nullopt, Json::Value("")}));

}  // namespace
