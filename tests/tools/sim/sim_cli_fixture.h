// The simulator run as a separate process in a temporary folder of its
// own, which the case may fill; shared by the cases of every platform.
#ifndef TALLYHAWK_TESTS_TOOLS_SIM_SIM_CLI_FIXTURE_H
#define TALLYHAWK_TESTS_TOOLS_SIM_SIM_CLI_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/temp_dir.h"
#include "support/child_process.h"

namespace sim {

namespace fs = std::filesystem;
using test_support::ToolPath;

class SimCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = ToolPath("TALLYHAWK_SIM");
    if (sim_.empty()) GTEST_SKIP() << "TALLYHAWK_SIM is not set (run through ctest)";
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
  }

  platform::TempDir temp_;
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

}  // namespace sim

#endif
