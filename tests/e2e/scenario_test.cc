// End-to-end scenarios: each scenario file is played by the simulator in a
// process of its own, and the delivered events (masked where they vary
// between runs and machines) must equal the reviewed expectation beside it.
// scripts/update-expectations.sh rewrites expectations; this test never does.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/testing/temp_dir.h"
#include "support/child_process.h"

namespace e2e {

using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::ToolPath;

namespace {

namespace fs = std::filesystem;

// Plays each scenario named here with the simulator's --stable option and compares the output byte
// for byte with the .expected file of the same stem. The list feeds the parameterised test, while
// a separate test walks the folder and fails on a file whose stem is not listed or a scenario
// without an expectation. Adding a scenario therefore takes its .scn file, its .expected file and
// an entry in this list.
const char* const kScenarios[] = {"cold_start",   "revisit",            "page_steps",
                                  "exposure_policies", "click_creates_page", "video_events",
                                  "monitored"};

fs::path ScenarioDir() {
  const char* source = std::getenv("TALLYHAWK_SOURCE_DIR");
  // Without the variable the path is relative to the working directory, so the test then has to
  // run from the source root.
  return fs::path(source ? source : ".") / "tests/e2e/scenarios";
}

std::string ReadText(const fs::path& path) {
  // Binary mode keeps the line endings as stored, which the exact comparison depends on. A file
  // that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A unified diff of the two texts, for the failure message.
std::string Diff(const fs::path& expected, const std::string& actual) {
  const platform::TempDir dir;
  const std::string actualFile = dir.Join("actual.txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before diff opens it.
  std::ofstream(actualFile) << actual;
  const ProcessResult diff = RunProcess({"/usr/bin/diff", "-u", expected.string(), actualFile});
  return diff.out;
}

class ScenarioTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    sim_ = ToolPath("TALLYHAWK_SIM");
    // A skip in SetUp keeps the test body from running, so the body can rely on a non-empty sim_.
    if (sim_.empty()) GTEST_SKIP() << "TALLYHAWK_SIM is not set (run through ctest)";
  }
  std::string sim_;
};

TEST_P(ScenarioTest, DeliversTheExpectedEvents) {
  const fs::path scenario = ScenarioDir() / (std::string(GetParam()) + ".scn");
  const fs::path expected = ScenarioDir() / (std::string(GetParam()) + ".expected");
  ASSERT_TRUE(fs::exists(expected)) << "no expectation; run scripts/update-expectations.sh";
  const ProcessResult run = RunProcess({sim_, "--stable", scenario.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  if (run.out != ReadText(expected)) {
    ADD_FAILURE() << "events differ from " << expected.filename()
                  << " (review, then scripts/update-expectations.sh):\n"
                  << Diff(expected, run.out);
  }
}

// Each name becomes the suffix of a test name, as in DeliversTheExpectedEvents/cold_start, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param); });

TEST(ScenarioFolderTest, EveryScenarioIsPlayedAndHasAnExpectation) {
  const std::set<std::string> listed(std::begin(kScenarios), std::end(kScenarios));
  for (const auto& entry : fs::directory_iterator(ScenarioDir())) {
    const std::string stem = entry.path().stem().string();
    const std::string ext = entry.path().extension().string();
    EXPECT_TRUE(ext == ".scn" || ext == ".expected") << entry.path();
    EXPECT_TRUE(listed.count(stem)) << entry.path() << " is not in kScenarios";
    if (ext == ".scn") {
      EXPECT_TRUE(fs::exists(ScenarioDir() / (stem + ".expected"))) << stem;
    }
  }
}

}  // namespace
}  // namespace e2e
