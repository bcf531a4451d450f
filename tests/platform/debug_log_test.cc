// The debug log: a test sink sees every line, Once tells a key once, and the
// environment alone decides whether a fresh process writes anywhere.
#include "platform/debug_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace {

// Runs the debug log against a sink that collects lines in a vector, then against whatever
// TALLYHAWK_LOG names. The fixture installs its sink before each test and removes it afterwards,
// because the lambda captures the fixture and must not outlive it. The environment rows install an
// empty sink to make the log read the variable again, so the variable has to be set before that
// call.
class DebugLogSink : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::debug_log::SetSinkForTesting(
        [this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override { platform::debug_log::SetSinkForTesting({}); }
  std::vector<std::string> lines_;
};

TEST_F(DebugLogSink, LinesArriveInOrderAndOnceTellsEachKeyOnce) {
  EXPECT_TRUE(platform::debug_log::Enabled());
  platform::debug_log::Line("one");
  platform::debug_log::Once("no-channel", "two");
  platform::debug_log::Once("no-channel", "two again");
  platform::debug_log::Once("no-timers", "three");
  platform::debug_log::Line("one");
  EXPECT_EQ(lines_, (std::vector<std::string>{"one", "two", "three", "one"}));
}

TEST_F(DebugLogSink, ANewSinkForgetsTheKeysSeen) {
  platform::debug_log::Once("key", "first");
  // Installs the same collecting sink a second time. lines_ is not cleared, so the line from
  // before and the repeated key both show up.
  SetUp();
  platform::debug_log::Once("key", "again");
  EXPECT_EQ(lines_, (std::vector<std::string>{"first", "again"}));
}

// A file that does not exist reads as empty text, which is what rows logging elsewhere or nowhere
// expect.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment is read again after a test sink is removed.
struct EnvCase {
  const char* value;  // TALLYHAWK_LOG; null: unset; "FILE": a file in the test folder
  bool enabled;
  const char* toFile;
  const char* toStderr;
};

class DebugLogEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(DebugLogEnvironment, ChoosesTheDestination) {
  platform::TempDir dir;
  const std::string file = dir.Join("log.txt");
  const EnvCase& row = GetParam();
  std::optional<std::string> value;
  // The real path is known only at run time, so the table holds a marker for it.
  if (row.value != nullptr) value = std::string(row.value) == "FILE" ? file : row.value;
  platform::ScopedEnv env("TALLYHAWK_LOG", value);
  platform::debug_log::SetSinkForTesting({});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::debug_log::Enabled(), row.enabled);
  platform::debug_log::Line("hello");
  platform::debug_log::Once("k", "once");
  platform::debug_log::Once("k", "twice");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.toStderr);
  platform::debug_log::SetSinkForTesting({});  // closes the file
  EXPECT_EQ(ReadAll(file), row.toFile);
}

// A path that cannot be opened leaves the log disabled, with no fallback to stderr.
INSTANTIATE_TEST_SUITE_P(Rows, DebugLogEnvironment,
                         ::testing::Values(EnvCase{nullptr, false, "", ""},
                                           EnvCase{"", false, "", ""},
                                           EnvCase{"stderr", true, "", "hello\nonce\n"},
                                           EnvCase{"FILE", true, "hello\nonce\n", ""},
                                           EnvCase{"/nonexistent/dir/log", false, "", ""}));

}  // namespace
