// The vocabulary of scenario files: which verbs exist, how many positional
// words each takes, and which properties UI objects accept. Shared by the
// parser (to validate) and the player (to apply).
#ifndef TALLYHAWK_TOOLS_SIM_SCENARIO_RULES_H
#define TALLYHAWK_TOOLS_SIM_SCENARIO_RULES_H

#include <string>
#include <string_view>

#include "tallyhawk/com.h"

namespace sim {

// What the positional words and key=value words of a verb are.
enum class Shape {
  kDeclare,    // <id>, UI properties ("in=" required unless a window)
  kSet,        // <id>, UI properties
  kTarget,     // <id>
  kNone,       // nothing
  kText,       // one free text
  kReport,     // <event name>, then free key=value pairs
  kScroll,     // <id> <dx> <dy>
  kFire,       // <kind> [<id>]
  kWait,       // <duration>
  kCallback,   // <getter> <name> [<value>]
  kDefaults,   // click= exposure= exposure-end=
  kParam,      // <name> <value>
  kSetting,    // <section> <key> <value>
};

struct VerbRule {
  std::string_view verb;
  Shape shape;
  // The host framework event kind the verb fires, 0 for none.
  LONG kind;
  // A start-up line: applied before the reporter starts, so it must come
  // before every other action.
  bool startup;
};

// The rule of `verb`, or null for an unknown verb.
const VerbRule* FindVerb(std::string_view verb);

enum class PropType { kText, kInt, kFlag, kRect };

// The type of a UI property, or false for an unknown property.
bool UiPropType(std::string_view key, PropType* type);

bool ParseInt(const std::string& text, LONG* value);
// "left,top,right,bottom"
bool ParseRect(const std::string& text, RECT* rect);

}  // namespace sim

#endif
