// Parsing and validation of scenario files. Every check that playing relies
// on happens here: known verbs and properties, well-formed numbers and
// rectangles, ids declared before use, start-up lines first.
#include "sim/scenario.h"

#include <limits>
#include <set>
#include <sstream>

#include "fakehost/fake_providers.h"
#include "sim/scenario_rules.h"
#include "sim/tokenizer.h"

namespace sim {
namespace {

// Validation state carried from line to line.
struct Checker {
  // Only grows: a remove line does not take its id out, so that id stays known and cannot be
  // declared again.
  std::set<std::string> ids;
  bool playing = false;  // a non-start-up line was seen
  bool settingsNamed = false;
  std::string error;

  // Returns false so that a check can record its message and fail in one return statement.
  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }
  bool Known(const std::string& id) {
    return ids.count(id) ? true : Fail("unknown id \"" + id + "\" (declare it first)");
  }
};

// Splits at the first "=", so a value may hold more of them: params=a=1&b=2 gives the key params
// and the value a=1&b=2. An empty value passes here, an empty key does not.
bool SplitProperty(const std::string& word, Property* prop) {
  const size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *prop = {word.substr(0, eq), word.substr(eq + 1)};
  return true;
}

// Checks only the form of the value: the parsed number or rectangle is dropped and the action
// keeps its text. The key "in" is not in the property table, so a set line with in= fails here as
// unknown and cannot give an object another parent.
bool CheckUiProp(const Property& prop, Checker& checker) {
  PropType type;
  if (!UiPropType(prop.first, &type)) return checker.Fail("unknown property \"" + prop.first + "\"");
  LONG number;
  RECT rect;
  switch (type) {
    case PropType::kText:
      return true;
    case PropType::kInt:
      return ParseInt(prop.second, &number) ? true
                                            : checker.Fail(prop.first + " needs an integer");
    case PropType::kFlag:
      return prop.second == "0" || prop.second == "1" ? true
                                                      : checker.Fail(prop.first + " needs 0 or 1");
    case PropType::kRect:
      return ParseRect(prop.second, &rect)
                 ? true
                 : checker.Fail("rect needs four integers: left,top,right,bottom");
  }
  return true;
}

bool CheckDeclare(Action& action, Checker& checker) {
  const std::string& id = action.args[0];
  if (checker.ids.count(id)) return checker.Fail("id \"" + id + "\" is declared twice");
  bool hasParent = false;
  for (const auto& prop : action.props) {
    if (prop.first == "in") {
      if (action.verb == "window") return checker.Fail("a window has no parent (no in=)");
      if (!checker.Known(prop.second)) return false;
      hasParent = true;
    } else if (!CheckUiProp(prop, checker)) {
      return false;
    }
  }
  if (action.verb != "window" && !hasParent)
    return checker.Fail(action.verb + " needs its parent: in=<id>");
  // Added only after the properties were checked, so "box a in=a" fails: a is not yet known when
  // its own parent is looked up.
  checker.ids.insert(id);
  return true;
}

// The keys are compared here rather than looked up in the UI property table, where other integer
// keys such as stack would pass too.
bool CheckDefaults(const Action& action, Checker& checker) {
  if (action.props.empty()) return checker.Fail("defaults needs click=, exposure= or exposure-end=");
  for (const auto& prop : action.props) {
    LONG value;
    if (prop.first != "click" && prop.first != "exposure" && prop.first != "exposure-end")
      return checker.Fail("unknown default \"" + prop.first + "\"");
    if (!ParseInt(prop.second, &value)) return checker.Fail(prop.first + " needs an integer");
  }
  return true;
}

// The number of positional words a shape takes: [min, max].
std::pair<size_t, size_t> Arity(Shape shape) {
  switch (shape) {
    case Shape::kDeclare: case Shape::kSet: case Shape::kTarget: case Shape::kText:
    case Shape::kReport: case Shape::kWait:
      return {1, 1};
    case Shape::kNone: case Shape::kDefaults:
      return {0, 0};
    case Shape::kScroll: case Shape::kSetting:
      return {3, 3};
    case Shape::kFire:
      return {1, 2};
    case Shape::kCallback:
      return {2, 3};
    case Shape::kParam:
      return {2, 2};
  }
  return {0, 0};
}

// Splits the words after the verb into positional words and properties.
bool SplitArgs(const std::vector<std::string>& words, const VerbRule& rule, Action& action,
               Checker& checker) {
  // Both bounds are equal for most shapes; fire and callback have an optional last word.
  const auto [least, most] = Arity(rule.shape);
  const bool hasProps = rule.shape == Shape::kDeclare || rule.shape == Shape::kSet ||
                        rule.shape == Shape::kReport || rule.shape == Shape::kDefaults;
  size_t i = 1;
  // Words are positional until the shape has its most, even with "=" in them: "param k a=b" keeps
  // a=b as the value. A window line takes one word this way and defaults takes none, so their
  // remaining words go to the second loop.
  for (; i < words.size() && action.args.size() < most; ++i) {
    if (hasProps && action.args.size() >= least && words[i].find('=') != std::string::npos) break;
    action.args.push_back(words[i]);
  }
  if (action.args.size() < least)
    return checker.Fail(action.verb + " needs " + std::to_string(least) + " argument(s)");
  // A word left over is a property or, for a shape without properties, an error: "fire 7 a b"
  // takes 7 and a, then stops at b.
  for (; i < words.size(); ++i) {
    Property prop;
    if (!hasProps) return checker.Fail("unexpected word \"" + words[i] + "\"");
    if (!SplitProperty(words[i], &prop))
      return checker.Fail("expected key=value, got \"" + words[i] + "\"");
    action.props.push_back(prop);
  }
  return true;
}

// Must run after SplitArgs, which guarantees the least number of words: that is what makes
// args[0], and args[2] for scroll, valid to index. An optional word needs a size test first, as in
// the fire case.
bool CheckShape(Action& action, const VerbRule& rule, Checker& checker) {
  LONG number;
  switch (rule.shape) {
    case Shape::kDeclare:
      return CheckDeclare(action, checker);
    case Shape::kSet:
      if (!checker.Known(action.args[0])) return false;
      for (const auto& prop : action.props)
        if (!CheckUiProp(prop, checker)) return false;
      return true;
    case Shape::kTarget:
      return checker.Known(action.args[0]);
    case Shape::kScroll:
      if (!checker.Known(action.args[0])) return false;
      if (!ParseInt(action.args[1], &number) || !ParseInt(action.args[2], &number))
        return checker.Fail("scroll needs integer dx and dy");
      return true;
    case Shape::kFire:
      if (!ParseInt(action.args[0], &number)) return checker.Fail("fire needs an integer kind");
      return action.args.size() < 2 || checker.Known(action.args[1]);
    case Shape::kWait:
      // The one case that stores its parsed result in the action; the others only test the text.
      return ParseDuration(action.args[0], &action.waitMs)
                 ? true
                 : checker.Fail("bad duration \"" + action.args[0] + "\" (e.g. 1500ms, 2s, 16m)");
    case Shape::kCallback:
      return fakehost::FakeHostInfo::GetterByName(action.args[0])
                 ? true
                 : checker.Fail("unknown host information getter \"" + action.args[0] + "\"");
    case Shape::kDefaults:
      return CheckDefaults(action, checker);
    case Shape::kText:
      if (action.verb != "settings-name") return true;
      if (checker.settingsNamed) return checker.Fail("settings-name given twice");
      checker.settingsNamed = true;
      return action.args[0].empty() ? checker.Fail("settings-name needs a non-empty name") : true;
    // Their words are free: only the word count and, for report, the key=value form were checked
    // by SplitArgs.
    case Shape::kNone: case Shape::kReport: case Shape::kParam: case Shape::kSetting:
      return true;
  }
  return true;
}

// Handles one line in a fixed order: words, verb, start-up rule, arguments, then meaning. The
// action joins the scenario only after the last check, and a line without words succeeds without
// adding one.
bool ParseLine(const std::string& line, int number, Checker& checker, Scenario& scenario) {
  std::vector<std::string> words;
  if (!SplitWords(line, &words, &checker.error)) return false;
  if (words.empty()) return true;
  const VerbRule* rule = FindVerb(words[0]);
  if (!rule) return checker.Fail("unknown action \"" + words[0] + "\"");
  if (rule->startup && checker.playing)
    return checker.Fail(words[0] + " must come before every other action");
  // Set by the first verb that is not a start-up one, wait included, and never cleared; a later
  // setting line is then refused.
  checker.playing = checker.playing || !rule->startup;
  Action action;
  action.line = number;
  action.verb = words[0];
  if (!SplitArgs(words, *rule, action, checker) || !CheckShape(action, *rule, checker))
    return false;
  scenario.actions.push_back(std::move(action));
  return true;
}

}  // namespace

std::string ParseError::ToString() const {
  return fileName + ":" + std::to_string(line) + ": " + message;
}

// Reads digits, then a unit that must be the whole rest of the text, so "2s" gives 2000 while
// "1.5s", "-1s" and "2 s" are refused. The result is written only on success.
bool ParseDuration(const std::string& text, uint32_t* ms) {
  constexpr unsigned long long kMax = std::numeric_limits<uint32_t>::max();
  size_t digits = 0;
  unsigned long long number = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    number = number * 10 + static_cast<unsigned long long>(text[digits] - '0');
    // Tested after each digit, so the number stays far below the 64-bit limit however many digits
    // follow.
    if (number > kMax) return false;
  }
  if (digits == 0) return false;
  const std::string unit = text.substr(digits);
  unsigned long long factor;
  if (unit.empty() || unit == "ms") factor = 1;
  else if (unit == "s") factor = 1000;
  else if (unit == "m") factor = 60000;
  else if (unit == "h") factor = 3600000;
  else return false;
  // Dividing the limit avoids multiplying first: for minutes 4294967295 / 60000 is 71582, so
  // "71582m" passes and "71583m" is refused.
  if (number > kMax / factor) return false;
  *ms = static_cast<uint32_t>(number * factor);
  return true;
}

// One checker lives through the whole text, which is why a line can use only ids declared above
// it. The first bad line ends the parse, and the actions gathered so far are dropped with the
// local scenario.
std::optional<Scenario> ParseScenario(const std::string& text, const std::string& fileName,
                                      ParseError* error) {
  Scenario scenario;
  scenario.fileName = fileName;
  Checker checker;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before parsing, so blank lines count too and the number matches the line in the
    // text.
    ++number;
    if (!ParseLine(line, number, checker, scenario)) {
      if (error) *error = {fileName, number, checker.error};
      return std::nullopt;
    }
  }
  return scenario;
}

}  // namespace sim
