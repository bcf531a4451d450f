// The simulator's command line.
#ifndef TALLYHAWK_TOOLS_SIM_OPTIONS_H
#define TALLYHAWK_TOOLS_SIM_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Options {
  std::optional<std::string> scenarioFile;  // absent: the built-in scenario
  // At most one of the three output formats; none: the timeline.
  bool json = false;
  bool verbose = false;
  bool stable = false;
  bool decode = false;  // with json only
  std::optional<std::string> settingsDir;  // absent: a fresh temporary folder
  bool keep = false;                       // without settingsDir only
  bool inspect = false;
  std::optional<std::string> renderFile;
  std::optional<int64_t> renderAtMs;  // with renderFile only
  bool help = false;
};

// `args` without the program name. False with `error` naming the bad word
// for an unknown option, a missing or malformed value, a second scenario
// or options that do not go together.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

extern const char kUsage[];

}  // namespace sim

#endif
