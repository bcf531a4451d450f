// The built-in scenario: the text of examples/video-client.scn, embedded at
// build time so that the file and the default can never differ.
#ifndef TALLYHAWK_TOOLS_SIM_DEFAULT_SCENARIO_H
#define TALLYHAWK_TOOLS_SIM_DEFAULT_SCENARIO_H

namespace sim {

extern const char kDefaultScenarioName[];
extern const char kDefaultScenario[];

}  // namespace sim

#endif
