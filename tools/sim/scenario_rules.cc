// The verb and property tables of scenario files.
#include "sim/scenario_rules.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace sim {
namespace {

// Tables that turn the words of a scenario line into rules, and the strict number parsers for
// their values. A verb lookup gives the shape that decides how the rest of the line is split and
// checked; a property lookup gives the type that picks the parser for its value. The tables are
// constant, so a returned rule pointer stays valid for the whole run.
constexpr std::array<VerbRule, 30> kVerbs = {{
    {"settings-name", Shape::kText, 0, true},
    {"setting", Shape::kSetting, 0, true},
    {"main-windows", Shape::kText, 0, false},
    {"excluded-windows", Shape::kText, 0, false},
    {"callback", Shape::kCallback, 0, false},
    {"defaults", Shape::kDefaults, 0, false},
    {"param", Shape::kParam, 0, false},
    {"unparam", Shape::kText, 0, false},
    {"clear-params", Shape::kNone, 0, false},
    {"user", Shape::kText, 0, false},
    {"business", Shape::kText, 0, false},
    {"experiment", Shape::kText, 0, false},
    {"experiment-name", Shape::kText, 0, false},
    {"window", Shape::kDeclare, 0, false},
    {"page", Shape::kDeclare, 0, false},
    {"element", Shape::kDeclare, 0, false},
    {"box", Shape::kDeclare, 0, false},
    {"set", Shape::kSet, 0, false},
    {"scroll", Shape::kScroll, 0, false},
    {"remove", Shape::kTarget, 0, false},
    {"show", Shape::kTarget, 1, false},
    {"hide", Shape::kTarget, 2, false},
    {"change", Shape::kTarget, 5, false},
    {"click", Shape::kTarget, 7, false},
    {"register", Shape::kTarget, 8, false},
    {"close", Shape::kTarget, 9, false},
    {"tick", Shape::kNone, 10, false},
    {"fire", Shape::kFire, 0, false},
    {"rescan", Shape::kNone, 0, false},
    {"report", Shape::kReport, 0, false},
}};

constexpr VerbRule kWait = {"wait", Shape::kWait, 0, false};

struct PropRule {
  std::string_view key;
  PropType type;
};

constexpr std::array<PropRule, 15> kProps = {{
    {"name", PropType::kText},       {"rect", PropType::kRect},
    {"stack", PropType::kInt},       {"wid", PropType::kInt},
    {"hidden", PropType::kFlag},     {"visible", PropType::kFlag},
    {"pgid", PropType::kText},       {"eid", PropType::kText},
    {"uid", PropType::kText},        {"params", PropType::kText},
    {"click", PropType::kInt},       {"exposure", PropType::kInt},
    {"exposure-end", PropType::kInt}, {"creates-page", PropType::kFlag},
    {"skip-creator", PropType::kFlag},
}};

}  // namespace

const VerbRule* FindVerb(std::string_view verb) {
  if (verb == kWait.verb) return &kWait;
  for (const auto& rule : kVerbs)
    if (rule.verb == verb) return &rule;
  return nullptr;
}

// Leaves the type untouched for an unknown key, so it may be read only after true.
bool UiPropType(std::string_view key, PropType* type) {
  for (const auto& rule : kProps) {
    if (rule.key == key) {
      *type = rule.type;
      return true;
    }
  }
  return false;
}

bool ParseInt(const std::string& text, LONG* value) {
  // Without this test an empty text would pass as 0, since strtoll would stop right at the
  // terminator.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be used: "12px" stops at p and fails. LONG can be narrower than long long,
  // hence the range test before the cast.
  if (errno != 0 || *end != '\0' || parsed < std::numeric_limits<LONG>::min() ||
      parsed > std::numeric_limits<LONG>::max())
    return false;
  *value = static_cast<LONG>(parsed);
  return true;
}

bool ParseRect(const std::string& text, RECT* rect) {
  LONG parts[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    // The first three parts must end at a comma and the fourth must not: "0,0,10" fails at the
    // third part, "0,0,10,20,5" at the fourth.
    if ((i < 3) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
    if (!ParseInt(part, &parts[i])) return false;
    start = comma + 1;
  }
  *rect = {parts[0], parts[1], parts[2], parts[3]};
  // The order of the edges is not checked: "5,5,0,0" is accepted as written.
  return true;
}

}  // namespace sim
