// The simulator ended from outside on Windows: its reader closes the pipe,
// a close request (WM_CLOSE, as taskkill sends) comes, and a relative
// settings folder is taken from the working folder it was started in. The counterparts of the POSIX
// pipe, signal and shell cases.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "tools/sim/sim_cli_fixture.h"

namespace sim {

using test_support::ChildProcess;
using test_support::EnvVars;
using test_support::ProcessResult;
using test_support::RunProcess;

namespace {

// The temporary folder of the child: Windows takes it from TMP, then TEMP.
EnvVars TempFolderIs(const fs::path& tmp) { return {{"TMP", tmp.string()}, {"TEMP", tmp.string()}}; }

TEST_F(SimCliTest, ClosedOutputLeavesNoSettingsFolderBehind) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  ChildProcess sim({sim_, "--json", WriteLongScenario(dir_).string()}, TempFolderIs(tmp));
  ASSERT_TRUE(sim.Started());
  ASSERT_TRUE(sim.ReadLine());
  sim.CloseOutput();
  EXPECT_EQ(sim.Wait(), ERROR_NO_DATA);
  const ProcessResult run = sim.Stop(0);
  EXPECT_EQ(run.err.find("tallyhawk-sim:"), std::string::npos) << run.err;
  EXPECT_TRUE(IsEmptyFolder(tmp));
}

TEST_F(SimCliTest, CloseRequestLeavesNoSettingsFolderOrPictureBehind) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const fs::path svg = dir_ / "scan.svg";
  ChildProcess sim({sim_, "--json", "--render", svg.string(), WriteLongScenario(dir_).string()},
                        TempFolderIs(tmp));
  ASSERT_TRUE(sim.Started());
  // Nobody reads its output, so the play soon blocks on a full pipe.
  // A loaded machine may start it slowly: wait on the real clock, generously.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasSettingsFolder(tmp) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(HasSettingsFolder(tmp)) << "the settings folder never appeared";
  const ProcessResult run = sim.Stop(SIGTERM);
  EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.err;
  EXPECT_TRUE(IsEmptyFolder(tmp));
  EXPECT_FALSE(fs::exists(svg));
}

fs::path UserSettingsFile() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
  return fs::path(folder) / "Corvena/ZrConfig/video-client.ini";
}

TEST_F(SimCliTest, RelativeSettingsDirIsTakenFromTheWorkingFolder) {
  const fs::path userFile = UserSettingsFile();
  ASSERT_FALSE(userFile.empty());
  const bool userHadOne = fs::exists(userFile);
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  const ProcessResult run = RunProcess({sim_, "--settings-dir=rel/cfg"});
  fs::current_path(was);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "rel/cfg/Corvena/ZrConfig/video-client.ini"));
  if (!userHadOne) {
    EXPECT_FALSE(fs::exists(userFile)) << "the user's own settings were used";
  }
}

}  // namespace
}  // namespace sim
