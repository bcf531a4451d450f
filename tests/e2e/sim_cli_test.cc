// The simulator as a user runs it: the built-in session shows the whole
// catalogue as JSON lines, plays the same way twice, and bad input is
// refused with exit status 2 before anything is played.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "child_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs the simulator as a child process and checks its exit status, output and error text, for the
// built-in session as well as for bad files and options. The fixture finds the program and creates
// a folder named after the test process, where cases put scenario files, settings and drawings.
// TearDown removes that folder with all it holds, so nothing a case needs later may be kept there.
class SimCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = ToolPath("TALLYHAWK_SIM");
    if (sim_.empty()) GTEST_SKIP() << "TALLYHAWK_SIM is not set (run through ctest)";
    dir_ = fs::temp_directory_path() / ("tallyhawk-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown also runs after SetUp has skipped, when dir_ is still empty and there is nothing to
    // remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string sim_;
  fs::path dir_;
};

TEST_F(SimCliTest, BuiltInSessionShowsTheWholeCatalogueAsJsonLines) {
  const ProcessResult run = RunProcess({sim_, "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::set<std::string> names;
  std::istringstream lines(run.out);
  std::string line;
  int64_t lastTime = -1;
  while (std::getline(lines, line)) {
    Json::Value event;
    std::string errors;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &event, &errors)) << line;
    // Fatal, so that the reads below work on fields whose types have been checked.
    ASSERT_TRUE(event["t"].isIntegral() && event["event"].isString() && event["params"].isObject())
        << line;
    // Equal times are allowed: 500 after 500 passes, 499 after 500 fails.
    EXPECT_GE(event["t"].asInt64(), lastTime) << "time runs backwards at " << line;
    lastTime = event["t"].asInt64();
    names.insert(event["event"].asString());
  }
  // Names beyond these do not fail the test; only a missing one does.
  for (const char* name : {"zr_origin_vst", "zr_vst", "zr_act", "zr_appin", "zr_appout", "zr_pgin",
                           "zr_pgout", "zr_imp", "zr_imp_end", "zr_clck", "zr_video_start",
                           "zr_video_end"})
    EXPECT_TRUE(names.count(name)) << name << " missing from the built-in session";
  // The last time must reach 960000, sixteen minutes in milliseconds. With no events at all
  // lastTime is still -1 and fails here.
  EXPECT_GE(lastTime, 16 * 60000) << "the session spans sixteen minutes away";
}

TEST_F(SimCliTest, SameScenarioSameStream) {
  for (const char* format : {"--stable", "--json"}) {
    const ProcessResult first = RunProcess({sim_, format});
    const ProcessResult second = RunProcess({sim_, format});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    // Two empty outputs would also compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out) << format;
  }
}

TEST_F(SimCliTest, BadScenarioIsRefusedBeforeAnythingPlays) {
  const fs::path file = dir_ / "bad.scn";
  // The two literals join into one text with three line breaks before "click nowhere", hence the
  // :4: in the expected message. The unnamed stream closes the file at the end of the statement,
  // before the simulator reads it.
  std::ofstream(file) << "main-windows \";main;\"\nwindow main rect=0,0,10,10\nshow main\n"
                         "click nowhere\n";
  const ProcessResult run = RunProcess({sim_, file.string()});
  EXPECT_EQ(run.exitStatus, 2);
  // Nothing may be printed even for the three lines ahead of the bad one.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(file.string() + ":4: unknown id \"nowhere\""), std::string::npos)
      << run.err;
}

TEST_F(SimCliTest, MissingFileAndUnknownOptionExitWithTwo) {
  EXPECT_EQ(RunProcess({sim_, (dir_ / "none.scn").string()}).exitStatus, 2);
  const ProcessResult option = RunProcess({sim_, "--colour"});
  EXPECT_EQ(option.exitStatus, 2);
  EXPECT_NE(option.err.find("unknown option --colour"), std::string::npos);
}

TEST_F(SimCliTest, SettingsDirHoldsTheSettingsFileAndRenderWritesSvg) {
  const fs::path svg = dir_ / "scan.svg";
  // Both paths lie under dir_, so the settings file and the drawing go away with the folder.
  const ProcessResult run =
      RunProcess({sim_, "--settings-dir", dir_.string(), "--render", svg.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "Corvena/ZrConfig/video-client.ini"));
  std::ifstream in(svg);
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head.rfind("<?xml", 0), 0u);
}

}  // namespace
}  // namespace e2e
