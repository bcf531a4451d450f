// A streamed object's text must be exactly what the writer gives for the
// whole Json::Value: member order, replacement of a member set twice,
// spliced member texts, packed pairs merged among the other members, and
// the writer's quoting of every kind of string.
#include "compose/object_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "compose/compact_json.h"

namespace {

using Members = std::vector<std::pair<std::string, Json::Value>>;

struct ObjectCase {
  const char* what;
  Members before;                  // set before the pairs, in this order
  PackedPairs pairs;               // set as one sorted run
  Members after;                   // set after the pairs
  std::optional<Json::Value> first;   // "cre_pg", spliced last
  std::optional<Json::Value> second;  // "ref_pg", spliced last
};

void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.what; }

Json::Value Object(Members members) {
  Json::Value object(Json::objectValue);
  for (auto& [name, value] : members) object[name] = std::move(value);
  return object;
}

// Adds string members to both; a non-string value is written text spliced in.
void SetBoth(const Members& members, Json::Value& whole, compose::ObjectText& text) {
  for (const auto& [name, value] : members) {
    whole[name] = value;
    if (value.isString()) {
      text.String(name, text.Keep(value.asString()));
    } else {
      text.Raw(name, text.Keep(compose::ToCompactJson(value)));
    }
  }
}

class ObjectTextCases : public testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectTextCases, GivesTheWritersTextOfTheWholeObject) {
  const ObjectCase& c = GetParam();
  Json::Value whole(Json::objectValue);
  compose::ObjectText text;
  SetBoth(c.before, whole, text);
  for (const auto& [key, value] : c.pairs.Sorted()) whole[std::string(key)] = std::string(value);
  text.Pairs(c.pairs);
  SetBoth(c.after, whole, text);
  Members spliced;
  if (c.first) spliced.emplace_back("cre_pg", *c.first);
  if (c.second) spliced.emplace_back("ref_pg", *c.second);
  SetBoth(spliced, whole, text);
  // Written over a longer text, as into an event's reused storage.
  std::string written(4096, 'x');
  text.Text(written);
  EXPECT_EQ(written, compose::ToCompactJson(whole));
}

const Json::Value kPage = Object({{"pgid", "p2"}, {"pg_stp", "3"}, {"t", "\u70ed\u95e8 \"x\""}});

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectTextCases,
    testing::Values(
        ObjectCase{"nothing at all", {}, {}, {}, std::nullopt, std::nullopt},
        ObjectCase{"only spliced members", {}, {}, {}, kPage, Json::Value("")},
        ObjectCase{"written members only", {{"b", "1"}, {"a", "2"}}, {}, {}, std::nullopt, std::nullopt},
        ObjectCase{"members before, between and after the spliced names",
                   {{"z", "1"}, {"a", "2"}, {"pgid", "p"}, {"cre", "3"}, {"ref_pg0", "4"}, {"~", "5"}},
                   {},
                   {},
                   kPage,
                   kPage},
        ObjectCase{"names that share a prefix with the spliced ones",
                   {{"cre_pf", "1"}, {"cre_pg_", "2"}, {"cre_ph", "3"}, {"ref_p", "4"}, {"ref_pgz", "5"}},
                   {},
                   {},
                   kPage,
                   std::nullopt},
        ObjectCase{"a member under a spliced name is replaced",
                   {{"cre_pg", "mine"}, {"ref_pg", "mine too"}, {"a", "1"}},
                   {},
                   {},
                   kPage,
                   kPage},
        ObjectCase{"a member under an absent spliced name stays",
                   {{"cre_pg", "mine"}, {"ref_pg", "kept"}, {"a", "1"}},
                   {},
                   {},
                   std::nullopt,
                   kPage},
        ObjectCase{"a member set twice keeps its last value",
                   {{"pgid", "first"}, {"pgid", "second"}},
                   {},
                   {},
                   std::nullopt,
                   kPage},
        ObjectCase{"pairs replace the members set before them",
                   {{"pgid", "home"}, {"pg_stp", "3"}, {"eid", ""}},
                   {{"pgid", "other"}, {"eid", "from pairs"}, {"k", "v"}},
                   {},
                   std::nullopt,
                   std::nullopt},
        ObjectCase{"members set after the pairs replace them",
                   {{"eid", ""}},
                   {{"eid", "from pairs"}, {"a", "1"}, {"z", "26"}},
                   {{"eid", "own"}, {"lvtm", "1200"}, {"cur_pg", ""}},
                   std::nullopt,
                   std::nullopt},
        ObjectCase{"pairs alone, in byte order whatever order given, the first of a key kept",
                   {},
                   {{"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"}, {"b", "2"}, {"a", "1"}, {"B", "0"}, {"", "e"},
                    {"a", "again"}, {"long_key_same_prefix_2", "x"}, {"long_key_same_prefix_1", "y"}},
                   {},
                   std::nullopt,
                   std::nullopt},
        ObjectCase{"empty, escaped and non-ASCII names and values",
                   {{"", "empty name"},
                    {"q\"uote", "back\\slash"},
                    {std::string("n\0ul", 4), std::string("v\0", 2)},
                    {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"},
                    {"\x7F", "\t\n"}},
                   {{"ctl\x01", "\x1f\b\f\r"}, {"emoji", "\xf0\x9f\x98\x80 \xf0\xa0\x80\x80"}},
                   {},
                   kPage,
                   kPage},
        ObjectCase{"host bytes repaired in the pairs",
                   {},
                   {{"k", "\xc3\"zz"}, {"\xff", "v"}, {"cut", "ab\xe4\xb8"}, {"sur", "\xed\xa0\x80"}},
                   {},
                   std::nullopt,
                   std::nullopt},
        ObjectCase{"nested written values",
                   {{"obj", Object({{"k", "v"}})}, {"s", Object({})}},
                   {},
                   {},
                   std::nullopt,
                   Json::Value("")}));

TEST(ObjectTextSizes, LargeAndSmallObjectsInTurnGiveTheWritersText) {
  // The text is written into storage the thread keeps between objects; it
  // grows mid-object and is given back after a large one. The thread's
  // object is reused for each, with pairs in every other turn and more
  // members than the largest kept storage in one.
  size_t turn = 0;
  for (const size_t big : {size_t{10}, size_t{3000}, size_t{70000}, size_t{5}, size_t{1}, size_t{7}}) {
    Json::Value whole(Json::objectValue);
    compose::ObjectText& text = compose::ObjectText::ForThread();
    const PackedPairs pairs = {{"p" + std::to_string(turn), "v"}, {"k1", "overridden"}, {"a", "\x01"}};
    if (turn % 2 == 0) {
      text.Pairs(pairs);
      for (const auto& [key, value] : pairs) whole[std::string(key)] = std::string(value);
    }
    const size_t members = big == 1 ? 1500 : 40;
    ++turn;
    for (size_t i = 0; i < members; ++i) {
      std::string value(big * (i % 3), "a\x01\xe4\xb8\xad\""[i % 6]);
      if (i % 6 == 2) value = std::string(big, 'x') + "\xe4\xb8\xad";
      const std::string name = "k" + std::to_string(i);
      whole[name] = value;
      text.String(text.Keep(name), text.Keep(value));
    }
    std::string written;
    text.Text(written);
    EXPECT_EQ(written, compose::ToCompactJson(whole)) << big;
  }
}

TEST(ObjectTextKeys, KeysQuotedForOneEventAreReusedOnlyForTheSameKeys) {
  // The pairs' quoted keys are kept while the next event gives the same
  // keys; each turn here changes the values, a key's bytes, its length, the
  // keys' order or count, so a stale kept key would show in the text.
  using List = std::vector<std::pair<std::string, std::string>>;
  const std::string many(1100, 'k');
  List large;
  for (size_t i = 0; i < 1100; ++i) large.emplace_back(many.substr(0, i + 1), std::to_string(i));
  const std::vector<List> turns = {
      {{"ab", "1"}, {"cd", "2"}, {"eid", "3"}},
      {{"ab", "one"}, {"cd", "two"}, {"eid", "three"}},
      {{"ac", "1"}, {"cd", "2"}, {"eid", "3"}},
      {{"ab", "1"}, {"cdx", "2"}, {"eid", "3"}},
      {{"cd", "2"}, {"ab", "1"}, {"eid", "3"}},
      {{"ab", "1"}, {"cd", "2"}},
      {},
      {{"ab", "1"}, {"cd", "2"}, {"eid", "3"}},
      {{"q\"k", "v"}, {"\x01", "\xe4\xb8\xad"}, {"\xe4\xb8\xad", "w"}, {"\xff", "x"}},
      {{"q\"k", "v2"}, {"\x01", "w2"}, {"\xe4\xb8\xad", "x2"}, {"\xff", "y2"}},
      large,
      {{"ab", "1"}, {"cd", "2"}, {"eid", "3"}},
  };
  for (size_t turn = 0; turn < turns.size(); ++turn) {
    PackedPairs::Builder builder;
    for (const auto& [key, value] : turns[turn]) builder.Add(key, value);
    const PackedPairs pairs = builder.Pack();
    Json::Value whole(Json::objectValue);
    for (const auto& [key, value] : pairs.Sorted()) whole[std::string(key)] = std::string(value);
    whole["eid"] = "own";
    compose::ObjectText& text = compose::ObjectText::ForThread();
    text.Pairs(pairs);
    text.String("eid", "own");
    std::string written;
    text.Text(written);
    EXPECT_EQ(written, compose::ToCompactJson(whole)) << "turn " << turn;
  }
}

struct QuoteCase {
  const char* what;
  std::string text;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.what; }

class QuotedStrings : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedStrings, QuoteAsTheWriterDoes) {
  std::string quoted;
  compose::AppendQuoted(quoted, GetParam().text);
  EXPECT_EQ(quoted, compose::ToCompactJson(Json::Value(GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(
    Strings, QuotedStrings,
    testing::Values(QuoteCase{"plain", "poster_card_17"}, QuoteCase{"empty", ""},
                    QuoteCase{"quote and backslash", "a\"b\\c"}, QuoteCase{"slash and del", "/\x7f"},
                    QuoteCase{"every control", [] {
                                std::string all;
                                for (char c = 1; c < 0x20; ++c) all.push_back(c);
                                return all;
                              }()},
                    QuoteCase{"nul at both ends and twice inside", std::string("\0a\0\0b\0", 6)},
                    QuoteCase{"two, three and four byte sequences", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
                    QuoteCase{"highest code points", "\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
                    QuoteCase{"repaired bytes", compose::ValidUtf8("\xc0\xaf\xff\xe4\xb8")}));

TEST(QuotedStrings, AByteThatNeedsAnEscapeAnywhereInATextIsQuotedAsTheWriterDoes) {
  // Plain texts are recognised in blocks of bytes, overlapping at the end;
  // a byte that needs an escape, at any offset of a text of any length up
  // to beyond two blocks, must still get it, both where a text is quoted
  // alone and inside an object.
  const std::string bytes[] = {"\"", "\\", "\x01", "\x1f", "\x7f", " ", "\xc3\xa9", std::string(1, '\0'), "<"};
  for (const std::string& byte : bytes) {
    for (size_t length = 1; length <= 40; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'x');
        text.replace(at, 1, byte);
        const std::string expected = compose::ToCompactJson(Json::Value(text));
        std::string quoted;
        compose::AppendQuoted(quoted, text);
        ASSERT_EQ(quoted, expected) << "length " << length << " at " << at;
        compose::ObjectText& object = compose::ObjectText::ForThread();
        object.String(text, text);
        std::string written;
        object.Text(written);
        ASSERT_EQ(written, "{" + expected + ":" + expected + "}") << "length " << length << " at " << at;
      }
    }
  }
}

TEST(QuotedStrings, MixedAndBrokenTextsQuoteAsTheWriterDoes) {
  // Pieces of every class the writer treats apart, broken sequences too:
  // any joining of them must come out as the writer writes it.
  const std::string pieces[] = {"ab",         "\"",           "\\",         "\x01",         "\x1f\x7f",
                                "\t\b",       "\xc3\xa9",     "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xed\xa0\x80",
                                "\xc0\xaf",    "\x80",         "\xff",        "\xe4\xb8",     "\xf8\x88\x80\x80\x80",
                                "\xef\xbf\xbf", std::string(1, '\0')};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    std::string quoted;
    compose::AppendQuoted(quoted, text);
    ASSERT_EQ(quoted, compose::ToCompactJson(Json::Value(text))) << testing::PrintToString(text);
  }
}

TEST(QuotedStrings, PlainRunsBetweenEscapesQuoteAsTheWriterDoes) {
  // After an escape the plain bytes up to the next one are copied as a
  // block; runs of every length up to beyond two blocks between escapes of
  // each kind, in a text alone and as a pair's key and value.
  const std::string escapes[] = {"\"", "\x01", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xff"};
  for (const std::string& first : escapes) {
    for (const std::string& second : escapes) {
      for (size_t run = 0; run <= 40; ++run) {
        std::string text = first + std::string(run, 'a') + second + std::string(run % 7, '/');
        text = compose::ValidUtf8(text);
        const std::string expected = compose::ToCompactJson(Json::Value(text));
        std::string quoted;
        compose::AppendQuoted(quoted, text);
        ASSERT_EQ(quoted, expected) << testing::PrintToString(text);
        PackedPairs::Builder builder;
        builder.Add(text, text);
        const PackedPairs pairs = builder.Pack();
        compose::ObjectText& object = compose::ObjectText::ForThread();
        object.Pairs(pairs);
        std::string written;
        object.Text(written);
        ASSERT_EQ(written, "{" + expected + ":" + expected + "}") << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
