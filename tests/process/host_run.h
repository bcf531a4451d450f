// One run of the persistence host (tests/process/persist_host) to its end:
// the "zr_seqid" and "zr_seqtime" of each event it delivered.
#ifndef TALLYHAWK_TESTS_PROCESS_HOST_RUN_H
#define TALLYHAWK_TESTS_PROCESS_HOST_RUN_H

#include <string>
#include <vector>

#include "support/child_process.h"

namespace process_test {

struct HostRun {
  std::vector<std::string> seqids;
  std::vector<std::string> seqtimes;
};

// Reports `events` clicks (or events named `eventName`, in the host's
// "\uXXXX" escapes) with the settings file `base`; `detach` writes it.
HostRun RunHost(const std::string& base, int events, bool detach, const test_support::EnvVars& env,
                const std::string& eventName = "");

}  // namespace process_test

#endif
