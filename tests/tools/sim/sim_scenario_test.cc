// The simulator's scenario parser: good files parse completely, and every
// kind of mistake is refused with the line and a message saying what is wrong.
#include <gtest/gtest.h>

#include "sim/default_scenario.h"
#include "sim/scenario.h"
#include "sim/tokenizer.h"

namespace sim {
namespace {

// Checks the way from scenario text to actions from the bottom up: words first, then durations,
// then whole scenarios. SplitWords and ParseDuration return false for bad input, while
// ParseScenario returns a result that tests false and fills a ParseError with the line and
// message. Good input is compared with the exact words, properties and times expected. Bad input
// is kept to one mistake per text, so the reported line and reason are unambiguous.
TEST(SimTokenizerTest, QuotesGroupAndHashStartsAComment) {
  std::vector<std::string> words;
  std::string error;
  ASSERT_TRUE(SplitWords("a \"b c\" d=\"x \\\"y\\\"\" # rest", &words, &error));
  // Quotes may open in the middle of a word: they are dropped while the spaces inside stay, and an
  // escaped quote is kept as a character.
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b c", "d=x \"y\""}));
  ASSERT_TRUE(SplitWords("k=v#1", &words, &error));
  // A "#" inside a word is ordinary text. The single entry also shows that SplitWords replaces
  // what the vector held from the call before.
  EXPECT_EQ(words, (std::vector<std::string>{"k=v#1"}));
  EXPECT_FALSE(SplitWords("a \"open", &words, &error));
}

TEST(SimScenarioTest, DurationsInEveryUnit) {
  const struct {
    const char* text;
    bool ok;
    // The limit is 4294967295, the largest 32-bit value: 1193h is 4294800000 ms and fits, while
    // 1194h would be 4298400000. A number without a unit counts as milliseconds.
    uint32_t ms;
  } cases[] = {{"1500ms", true, 1500}, {"2s", true, 2000}, {"16m", true, 960000},
               {"1h", true, 3600000}, {"250", true, 250},  {"5x", false, 0},
               {"", false, 0},         {"ms", false, 0},   {"9999999h", false, 0},
               // Leading zeros do not count against the size of the value.
               {"0000000000001", true, 1}, {"000000000000000000000002s", true, 2000},
               {"4294967295", true, 4294967295u}, {"4294967296", false, 0},
               {"1193h", true, 4294800000u}, {"1194h", false, 0},
               {"99999999999999999999999999ms", false, 0}};
  for (const auto& c : cases) {
    uint32_t ms = 0;
    EXPECT_EQ(ParseDuration(c.text, &ms), c.ok) << c.text;
    // The output is compared only after success; a refused row makes no claim about what is left
    // in it.
    if (c.ok) {
      EXPECT_EQ(ms, c.ms) << c.text;
    }
  }
}

TEST(SimScenarioTest, BuiltInScenarioParses) {
  ParseError error;
  const auto scenario = ParseScenario(kDefaultScenario, kDefaultScenarioName, &error);
  ASSERT_TRUE(scenario) << error.ToString();
  // A lower bound, not an exact count, so the built-in scenario can gain actions while a parse
  // that lost most of them still fails.
  EXPECT_GT(scenario->actions.size(), 40u);
}

TEST(SimScenarioTest, KeepsPositionalWordsAndPropertiesApart) {
  ParseError error;
  const auto scenario = ParseScenario(
      "window w rect=0,0,10,10\n"
      "report zr_clck eid=a \"note=x y\"\n"
      "param app_ver a=b\n"
      "wait 2s\n",
      "t.scn", &error);
  ASSERT_TRUE(scenario) << error.ToString();
  const auto& report = scenario->actions[1];
  EXPECT_EQ(report.line, 2);
  EXPECT_EQ(report.args, (std::vector<std::string>{"zr_clck"}));
  // The quotes around "note=x y" hold it together as one word, which is then split at "=" into key
  // and value.
  EXPECT_EQ(report.props, (std::vector<Property>{{"eid", "a"}, {"note", "x y"}}));
  // For param, "a=b" is the value to send, so it must stay a positional word and not become a
  // property.
  EXPECT_EQ(scenario->actions[2].args, (std::vector<std::string>{"app_ver", "a=b"}));
  EXPECT_EQ(scenario->actions[3].waitMs, 2000u);
}

TEST(SimScenarioTest, RefusesMistakesWithLineAndReason) {
  const struct {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"jump w", 1, "unknown action \"jump\""},
      {"window w\nshow x", 2, "unknown id \"x\""},
      {"window w\nwindow w", 2, "declared twice"},
      {"element e eid=a", 1, "needs its parent"},
      {"window w in=w", 1, "a window has no parent"},
      {"window w rect=1,2,3", 1, "rect needs four integers"},
      {"window w rect=1,2,3,x", 1, "rect needs four integers"},
      {"window w stack=high", 1, "stack needs an integer"},
      {"window w hidden=2", 1, "hidden needs 0 or 1"},
      {"window w colour=red", 1, "unknown property \"colour\""},
      {"window w\n\nwait soon", 3, "bad duration"},
      {"show", 1, "show needs 1 argument"},
      {"tick now", 1, "unexpected word \"now\""},
      {"window w\nset w rect", 2, "expected key=value"},
      {"callback GetNothing a b", 1, "unknown host information getter"},
      {"defaults speed=2", 1, "unknown default \"speed\""},
      {"window w\nscroll w 0 down", 2, "scroll needs integer dx and dy"},
      {"fire five", 1, "fire needs an integer kind"},
      {"report zr_clck \"open", 1, "unterminated quote"},
      {"user u\nsettings-name s", 2, "must come before every other action"},
      {"settings-name a\nsettings-name b", 2, "settings-name given twice"},
  };
  for (const auto& c : cases) {
    ParseError error;
    EXPECT_FALSE(ParseScenario(c.text, "bad.scn", &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Looks for a fragment, so the wording around it may change without touching the table.
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.text << " gave: " << error.message;
    // Pins the "file:line: " prefix, for example "bad.scn:3: ", at the very start of the text.
    EXPECT_EQ(error.ToString().rfind("bad.scn:" + std::to_string(c.line) + ": ", 0), 0u);
  }
}

}  // namespace
}  // namespace sim
