// The inspection copy end to end: a real tallyhawk-inspect process receives
// every event the simulator delivers while the switch is on, with the same
// names and values.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "support/child_process.h"

namespace e2e {

using test_support::ChildProcess;
using test_support::EnvVars;
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::ToolPath;

namespace {

namespace fs = std::filesystem;

// Runs the two command-line tools as child processes and compares what they print. One test starts
// the inspector, waits until it listens, plays a scenario in the simulator under the same runtime
// folder, then stops the inspector and matches the two JSON streams entry by entry. The other
// gives the inspector bad arguments and checks its exit status and error text. Both skip when a
// tool's path is empty.
std::vector<Json::Value> JsonLines(const std::string& text) {
  std::vector<Json::Value> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    Json::Value value;
    std::string errors;
    std::istringstream in(line);
    // A line that does not parse is dropped without a failure, so an index into the result counts
    // parsed lines, not lines of text.
    if (Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors))
      values.push_back(value);
  }
  return values;
}

TEST(InspectionTest, InspectorReceivesEveryDeliveredEvent) {
  const std::string sim = ToolPath("TALLYHAWK_SIM");
  const std::string inspector = ToolPath("TALLYHAWK_INSPECT");
  if (sim.empty() || inspector.empty())
    GTEST_SKIP() << "TALLYHAWK_SIM or TALLYHAWK_INSPECT is not set (run through ctest)";
  // Short, so that the socket path fits a socket address.
  const platform::TempDir runtime("/tmp/thtXXXXXX");
  ASSERT_FALSE(runtime.Path().empty());
  const EnvVars env = {{"XDG_RUNTIME_DIR", runtime.Path()}};

  ChildProcess inspect({inspector, "--json"}, env);
  ASSERT_TRUE(inspect.Started());
  // The simulator must not start before this returns, or it could deliver events while the
  // inspector is not yet listening.
  ASSERT_TRUE(inspect.WaitForError("listening on"));
  const fs::path scenario =
      fs::path(std::getenv("TALLYHAWK_SOURCE_DIR")) / "tests/e2e/scenarios/monitored.scn";
  const ProcessResult run = RunProcess({sim, "--json", "--inspect", scenario.string()}, env);
  // Stopped only once the simulator has ended; the result carries the inspector's output, which is
  // compared below.
  const ProcessResult seen = inspect.Stop();
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const auto delivered = JsonLines(run.out);
  const auto received = JsonLines(seen.out);
  ASSERT_FALSE(delivered.empty());
  // Fatal on purpose: the loop indexes both vectors up to delivered.size().
  ASSERT_EQ(received.size(), delivered.size()) << seen.out << seen.err;
  for (size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(received[i]["event"].asString(), delivered[i]["event"].asString()) << i;
    EXPECT_EQ(received[i]["params"], delivered[i]["params"]) << "event " << i;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(InspectionTest, BadCommandLineNamesTheWordBeforeListening) {
  const std::string inspector = ToolPath("TALLYHAWK_INSPECT");
  if (inspector.empty()) GTEST_SKIP() << "TALLYHAWK_INSPECT is not set (run through ctest)";
  // In a cluster such as -jx the message names just the letter that is refused, -x.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--colour"}, "tallyhawk-inspect: unknown option --colour\n"},
      {{"-jx"}, "tallyhawk-inspect: unknown option -x\n"},
      {{"--json=yes"}, "tallyhawk-inspect: --json takes no value\n"},
      {{"--json", "extra"}, "tallyhawk-inspect: unexpected argument extra\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{inspector};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exitStatus, 64) << c.message;
    // rfind from position 0 matches only at the very start, so the message must come before the
    // usage text.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: tallyhawk-inspect"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
