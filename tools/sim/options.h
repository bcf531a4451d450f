// The simulator's command line.
#ifndef TALLYHAWK_TOOLS_SIM_OPTIONS_H
#define TALLYHAWK_TOOLS_SIM_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Options {
  std::optional<std::string> scenarioFile;  // absent: the built-in scenario
  bool json = false;
  bool verbose = false;
  bool stable = false;
  std::optional<std::string> settingsDir;  // absent: a fresh temporary folder
  bool keep = false;
  bool inspect = false;
  std::optional<std::string> renderFile;
  bool help = false;
};

// False with `error` set for an unknown option or a missing value.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

extern const char kUsage[];

}  // namespace sim

#endif
