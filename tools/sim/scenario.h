// A scenario of the simulator: an ordered list of host actions, parsed and
// validated as a whole before anything is played, so a bad file is refused
// without half a session having run.
#ifndef TALLYHAWK_TOOLS_SIM_SCENARIO_H
#define TALLYHAWK_TOOLS_SIM_SCENARIO_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// One "key=value" word of an action, in the order written.
using Property = std::pair<std::string, std::string>;

struct Action {
  int line = 0;                     // 1-based line in the scenario text
  std::string verb;                 // "window", "show", "wait", ...
  std::vector<std::string> args;    // positional words after the verb
  std::vector<Property> props;      // key=value words after the positional ones
  uint32_t waitMs = 0;              // "wait": the duration
};

struct Scenario {
  std::string fileName;  // as named in messages
  std::vector<Action> actions;
};

struct ParseError {
  std::string fileName;
  int line = 0;
  std::string message;
  // "<file>:<line>: <message>"
  std::string ToString() const;
};

// Parses and validates the whole text; on failure nothing of it is usable.
std::optional<Scenario> ParseScenario(const std::string& text, const std::string& fileName,
                                      ParseError* error);

// "1500ms", "2s", "16m", "1h", or plain milliseconds; false when malformed
// or above 2^32-1 ms.
bool ParseDuration(const std::string& text, uint32_t* ms);

}  // namespace sim

#endif
