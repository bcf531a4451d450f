// Runs the persistence host and reads its "seq" lines.
#include "process/host_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace process_test {

HostRun RunHost(const std::string& base, int events, bool detach, const test_support::EnvVars& env,
                const std::string& eventName) {
  const std::string host = test_support::ToolPath("TALLYHAWK_PERSIST_HOST");
  EXPECT_FALSE(host.empty());
  HostRun run;
  if (host.empty()) return run;
  std::vector<std::string> argv = {host, base, std::to_string(events), detach ? "1" : "0"};
  if (!eventName.empty()) argv.push_back(eventName);
  const test_support::ProcessResult result = test_support::RunProcess(argv, env);
  EXPECT_EQ(0, result.exitStatus) << result.err;
  // The module's worker also writes to standard output; only "seq" lines count.
  std::istringstream lines(result.out);
  char id[64], time[64];
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "seq %63s %63s", id, time) != 2) continue;
    run.seqids.push_back(id);
    run.seqtimes.push_back(time);
  }
  return run;
}

}  // namespace process_test
