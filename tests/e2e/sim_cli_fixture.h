// The simulator run as a separate process in a folder of its own, which
// the case may fill and which is removed after it.
#ifndef TALLYHAWK_TESTS_E2E_SIM_CLI_FIXTURE_H
#define TALLYHAWK_TESTS_E2E_SIM_CLI_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"

namespace e2e {

namespace fs = std::filesystem;

class SimCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = ToolPath("TALLYHAWK_SIM");
    if (sim_.empty()) GTEST_SKIP() << "TALLYHAWK_SIM is not set (run through ctest)";
    dir_ = fs::temp_directory_path() / ("tallyhawk-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string sim_;
  fs::path dir_;
};

// A scenario whose output fills any pipe many times over, so the simulator
// is still writing when its reader goes away or a stop request comes.
inline fs::path WriteLongScenario(const fs::path& dir) {
  const fs::path file = dir / "long.scn";
  std::ofstream out(file);
  for (int i = 0; i < 3000; ++i) out << "report my_event n=" << i << "\n";
  return file;
}

inline bool IsEmptyFolder(const fs::path& dir) { return fs::is_directory(dir) && fs::is_empty(dir); }

// Whether the simulator's own settings folder is in `dir`. A sanitizer's
// runtime may put files of its own there while the process starts, before
// the simulator catches its stop signals.
inline bool HasSettingsFolder(const fs::path& dir) {
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(dir, failed))
    if (entry.path().filename().string().rfind("tallyhawk-sim-", 0) == 0) return true;
  return false;
}

}  // namespace e2e

#endif
