// The exact text of the compact JSON writer, and the UTF-8 repair that
// keeps host bytes from breaking it.
#include "compose/compact_json.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts the value under the single key `k`, so the output is the escaped string between a fixed
// `{"k":` and `}`, and a case needs to spell out only the string.
std::string OneMember(const std::string& value) {
  Json::Value object(Json::objectValue);
  object["k"] = value;
  return compose::ToCompactJson(object);
}

// `json` includes the enclosing quotes. `what` labels the case in failure output and also becomes
// part of the test's name.
struct EscapeCase {
  const char* what;
  std::string value;
  std::string json;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// bytes of the structure.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.what; }

class CompactJsonEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(CompactJsonEscapes, WritesTheExactText) {
  EXPECT_EQ(OneMember(GetParam().value), "{\"k\":" + GetParam().json + "}");
}

// Strings with a NUL inside are built with an explicit length, since construction from the bare
// literal would stop at the NUL. For the surrogate pair, U+1F600 less 0x10000 is 0xF600: its upper
// ten bits, 0x3d, give d83d and its lower ten, 0x200, give de00. DEL and the slash pass through
// unescaped.
INSTANTIATE_TEST_SUITE_P(
    Strings, CompactJsonEscapes,
    testing::Values(
        EscapeCase{"plain", "abc", "\"abc\""},
        EscapeCase{"empty", "", "\"\""},
        EscapeCase{"quote", "a\"b", "\"a\\\"b\""},
        EscapeCase{"backslash", "a\\b", "\"a\\\\b\""},
        EscapeCase{"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        EscapeCase{"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        EscapeCase{"del and slash", "\x7f/", "\"\x7f/\""},
        EscapeCase{"bmp lower-case hex", "\xe4\xb8\xad", "\"\\u4e2d\""},
        EscapeCase{"two-byte", "\xc3\xa9", "\"\\u00e9\""},
        EscapeCase{"surrogate pair", "\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\""},
        EscapeCase{"embedded nul keeps the rest", std::string("a\0b", 3), "\"a\\u0000b\""}),
    [](const testing::TestParamInfo<EscapeCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so `bmp lower-case
      // hex` becomes `bmp_lower_case_hex`. Labels must still differ after the replacement.
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });

TEST(CompactJson, EmptyObjectIsTwoBraces) {
  EXPECT_EQ(compose::ToCompactJson(Json::Value(Json::objectValue)), "{}");
}

TEST(CompactJson, MembersInByteOrderWhateverTheAssignmentOrder) {
  Json::Value object(Json::objectValue);
  // The names are assigned out of order on purpose. In the output the empty name comes first,
  // `pg_stp` precedes `pgid` because `_` (0x5f) is below `i` (0x69), and the name starting with
  // byte 0xc3 comes last.
  for (const char* name : {"ref_pg", "pgid", "pg_stp", "last_clck_ele", "cre_pg", "", "\xc3\xa9", "a"})
    object[name] = "v";
  EXPECT_EQ(compose::ToCompactJson(object),
            "{\"\":\"v\",\"a\":\"v\",\"cre_pg\":\"v\",\"last_clck_ele\":\"v\",\"pg_stp\":\"v\","
            "\"pgid\":\"v\",\"ref_pg\":\"v\",\"\\u00e9\":\"v\"}");
}

TEST(CompactJson, NestedObjectsHaveNoWhitespace) {
  Json::Value inner(Json::objectValue);
  inner["b"] = "2";
  Json::Value object(Json::objectValue);
  object["a"] = inner;
  // An empty object as a member must still be written, as `{}`, and not dropped.
  object["c"] = Json::Value(Json::objectValue);
  EXPECT_EQ(compose::ToCompactJson(object), "{\"a\":{\"b\":\"2\"},\"c\":{}}");
}

TEST(CompactJson, WriterIsReusableAndPerThread) {
  std::vector<std::thread> threads;
  // Sized before the first thread starts and never resized, so the references the threads hold
  // stay valid. Each thread writes only its own element, which needs no lock.
  std::vector<std::string> results(4);
  for (size_t t = 0; t < results.size(); ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&results, t] {
      for (int i = 0; i < 50; ++i) results[t] = OneMember(std::to_string(t));
    });
  }
  // Joining makes the results visible to this thread before they are read; destroying a thread
  // that is still joinable would end the process.
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < results.size(); ++t)
    EXPECT_EQ(results[t], "{\"k\":\"" + std::to_string(t) + "\"}");
}

// Both strings are raw bytes, before and after the repair, with no JSON escaping involved.
struct Utf8Case {
  const char* what;
  std::string in;
  std::string out;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class ValidUtf8Cases : public testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8Cases, RepairsOnlyBrokenSequences) {
  EXPECT_EQ(compose::ValidUtf8(GetParam().in), GetParam().out);
}

// U+FFFD in UTF-8.
const std::string kReplacement = "\xef\xbf\xbd";

// The number of replacements follows the bytes that could start a valid sequence: the cut-off e4
// b8 is one valid beginning and gives one, while in ed a0 80 the a0 may not follow ed, so each of
// the three bytes gives its own. Literals are split after some hex escapes because a following
// digit or letter a to f would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ValidUtf8Cases,
    testing::Values(Utf8Case{"ascii", "abc", "abc"},
                    Utf8Case{"valid multibyte", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
                             "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
                    Utf8Case{"lone lead before quote", "\xc3\"zz", kReplacement + "\"zz"},
                    Utf8Case{"stray continuation", "a\x80z", "a" + kReplacement + "z"},
                    Utf8Case{"overlong", "\xc0\xaf", kReplacement + kReplacement},
                    Utf8Case{"surrogate", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement},
                    Utf8Case{"above range", "\xf4\x90\x80\x80", std::string(kReplacement) + kReplacement +
                                                                    kReplacement + kReplacement},
                    Utf8Case{"truncated at end", "ab\xe4\xb8", "ab" + kReplacement},
                    Utf8Case{"long ascii around sequences",
                             "0123456789\xe7\x83\xad" "0123456789\xc3\xa9" "abcdefghij",
                             "0123456789\xe7\x83\xad" "0123456789\xc3\xa9" "abcdefghij"},
                    Utf8Case{"broken after long ascii runs", "0123456789\xe7\x83\xad" "0123456789\xe7\x83",
                             "0123456789\xe7\x83\xad" "0123456789" + kReplacement},
                    Utf8Case{"stray continuation within a word", "abc\x80" "defghijkl",
                             "abc" + kReplacement + "defghijkl"},
                    Utf8Case{"broken past sixteen ascii bytes", "0123456789abcdef0123\xff" "456789abcdef",
                             "0123456789abcdef0123" + kReplacement + "456789abcdef"},
                    Utf8Case{"valid past sixteen ascii bytes",
                             "0123456789abcdef0123\xe7\x83\xad" "456789abcdef0123456789\xc3\xa9",
                             "0123456789abcdef0123\xe7\x83\xad" "456789abcdef0123456789\xc3\xa9"}),
    [](const testing::TestParamInfo<Utf8Case>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(CompactJson, RepairedHostBytesKeepTheQuoteThatFollows) {
  // The lead byte c3 announces a second byte, but a quote follows. The repair replaces c3 alone,
  // so the quote survives for the writer to escape; taken as the second byte, it would be
  // swallowed.
  EXPECT_EQ(OneMember(compose::ValidUtf8("\xc3\"zz")), "{\"k\":\"\\ufffd\\\"zz\"}");
}

}  // namespace
