// A child's run ends with the child, though a process it leaves behind
// still holds its standard error, as the desktop's explorer.exe does when
// a child starts it under Wine. The process left behind outlives the bound
// by far, so a run still tied to its pipe fails instead of passing late.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/child_process.h"

namespace process_test {
namespace {

std::string CommandShell() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(folder, length) + "\\cmd.exe";
}

TEST(ChildOutput, EndsWithTheChildThoughAProcessLeftBehindHoldsIt) {
  const std::string shell = CommandShell();
  ASSERT_FALSE(shell.empty());
  const auto start = std::chrono::steady_clock::now();
  const test_support::ProcessResult run =
      test_support::RunProcess({shell, "/c", "start /b ping -n 120 127.0.0.1 >nul & echo started"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("started"), std::string::npos) << run.out;
  EXPECT_LT(took, std::chrono::seconds(60));
}

}  // namespace
}  // namespace process_test
