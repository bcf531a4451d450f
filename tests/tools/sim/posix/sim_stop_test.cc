// The simulator ended from outside on POSIX: a shell pipe whose reader goes
// away, the stop signals, and a relative folder resolved against the
// working folder a shell gave it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "support/child_process.h"
#include "tools/sim/sim_cli_fixture.h"

namespace sim {

using test_support::ChildProcess;
using test_support::ProcessResult;
using test_support::RunProcess;

namespace {

TEST_F(SimCliTest, ClosedPipeLeavesNoSettingsFolderBehind) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const std::string command = "set -o pipefail; '" + sim_ + "' --json '" +
                              WriteLongScenario(dir_).string() + "' | head -1";
  const ProcessResult run = RunProcess({"/bin/bash", "-c", command}, {{"TMPDIR", tmp.string()}});
  EXPECT_EQ(run.exitStatus, 128 + SIGPIPE) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.err.find("tallyhawk-sim:"), std::string::npos) << run.err;
  EXPECT_TRUE(IsEmptyFolder(tmp));
}

TEST_F(SimCliTest, StopSignalsLeaveNoSettingsFolderOrPictureBehind) {
  const fs::path scenario = WriteLongScenario(dir_);
  for (const int signal : {SIGINT, SIGTERM}) {
    const fs::path tmp = dir_ / ("tmp" + std::to_string(signal));
    fs::create_directories(tmp);
    const fs::path svg = dir_ / "scan.svg";
    ChildProcess sim({sim_, "--json", "--render", svg.string(), scenario.string()},
                          {{"TMPDIR", tmp.string()}});
    ASSERT_TRUE(sim.Started());
    // Nobody reads its output, so the play soon blocks on a full pipe.
    // A loaded machine may start it slowly: wait on the real clock, generously.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasSettingsFolder(tmp) && std::chrono::steady_clock::now() < deadline) usleep(1000);
    ASSERT_TRUE(HasSettingsFolder(tmp)) << "the settings folder never appeared";
    const ProcessResult run = sim.Stop(signal);
    EXPECT_EQ(run.signal, signal) << run.err;
    EXPECT_TRUE(IsEmptyFolder(tmp)) << signal;
    EXPECT_FALSE(fs::exists(svg)) << signal;
  }
}

TEST_F(SimCliTest, RelativeSettingsDirIsTakenFromTheWorkingFolder) {
  const fs::path home = dir_ / "home";
  const std::string command = "cd '" + dir_.string() + "' && exec '" + sim_ +
                              "' --settings-dir=rel/cfg >/dev/null";
  const ProcessResult run = RunProcess({"/bin/sh", "-c", command}, {{"HOME", home.string()}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "rel/cfg/Corvena/ZrConfig/video-client.ini"));
  EXPECT_FALSE(fs::exists(home)) << "the user's own settings were used";
}

}  // namespace
}  // namespace sim
