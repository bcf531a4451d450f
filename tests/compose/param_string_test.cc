// Parameter strings and the choice between an ElementInfo's paramMap and
// its parsed params.
#include "compose/param_string.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One input and the whole map expected from it. The text in what also becomes the test's name, so
// it must stay unique and use only letters, digits and spaces.
struct ParseCase {
  const char* what;
  std::u16string text;
  ParamMap pairs;
};

// GoogleTest finds this by argument-dependent lookup and shows the description in place of the
// struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseParamStringCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseParamStringCases, GivesThePairs) {
  EXPECT_EQ(ParseParamString(GetParam().text), GetParam().pairs);
}

// Pieces are split at each ampersand, then at their first equals sign. A piece without one is
// stored as a value under the empty key, and later pieces overwrite earlier ones: "&&flag" sets
// the empty key to "" twice, then to "flag". Empty text gives no pairs, while "&&" gives one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseParamStringCases,
    testing::Values(
        ParseCase{"empty", u"", {}},
        ParseCase{"two pairs", u"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"later duplicate wins", u"a=1&a=3", {{"a", "3"}}},
        ParseCase{"further equals belong to value", u"x=y=z", {{"x", "y=z"}}},
        ParseCase{"trailing amp", u"a=1&", {{"a", "1"}, {"", ""}}},
        ParseCase{"leading amp", u"&a=1", {{"", ""}, {"a", "1"}}},
        ParseCase{"no equals", u"flag", {{"", "flag"}}},
        ParseCase{"bare piece after empty piece wins", u"&&flag", {{"", "flag"}}},
        ParseCase{"only amps", u"&&", {{"", ""}}},
        ParseCase{"empty key", u"=v", {{"", "v"}}},
        ParseCase{"empty value", u"k=", {{"k", ""}}},
        ParseCase{"no trimming", u" a = b ", {{" a ", " b "}}},
        ParseCase{"no percent decoding", u"%41=%42+", {{"%41", "%42+"}}},
        ParseCase{"case kept", u"K=V&k=v", {{"K", "V"}, {"k", "v"}}},
        ParseCase{"non ascii to utf8", u"\u4e2d=\u6587", {{"\xe4\xb8\xad", "\xe6\x96\x87"}}},
        ParseCase{"lone surrogate replaced", std::u16string(u"k=") + char16_t(0xD800),
                  {{"k", "\xef\xbf\xbd"}}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so
      // "two pairs" becomes "two_pairs".
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Once paramMap holds a pair, a key missing from it is not looked up in params: "a" gives nullopt
// although params has a=1.
TEST(ElementParam, ParamMapReplacesParamsEntirely) {
  ElementInfo info;
  info.params = u"a=1&pgid=x";
  info.paramMap = {{"b", "2"}};
  EXPECT_EQ(ElementParam(info, "b"), "2");
  EXPECT_EQ(ElementParam(info, "pgid"), std::nullopt);
  EXPECT_EQ(ElementParam(info, "a"), std::nullopt);
}

TEST(ElementParam, EmptyParamMapParsesParams) {
  ElementInfo info;
  info.params = u"a=1&pgid=x";
  EXPECT_EQ(ElementParam(info, "a"), "1");
  EXPECT_EQ(ElementParam(info, "pgid"), "x");
  EXPECT_EQ(ElementParam(ElementInfo(), "pgid"), std::nullopt);
}

// The same value a parse of the whole string gives: the last piece wins, an
// empty value is present, a key differing only in case or by a non-ASCII
// unit is another key, and a lone surrogate in the value is repaired.
TEST(ElementParam, FindsWhatTheParsedStringHolds) {
  ElementInfo info;
  info.params = u"pgid=first&PGID=upper&pgidé=accent&pgid=last&e=&pgidØ00=s&v=Ø00x";
  // The full parse serves as the reference, so the lookup and the parser must change together. For
  // "pgid" both have to give "last", not "first".
  const ParamMap parsed = ParseParamString(info.params);
  for (const char* key : {"pgid", "PGID", "e", "v", "none", ""}) {
    const auto found = parsed.find(key);
    // Keeps an absent key apart from an empty value: "none" expects nullopt, "e" an empty string.
    const std::optional<std::string> expected =
        found == parsed.end() ? std::nullopt : std::optional<std::string>(found->second);
    EXPECT_EQ(ElementParam(info, key), expected) << key;
  }
}

}  // namespace
