// A clean process state for the subsystem's tests: its caches reset, a
// FakeSystemInfo installed and a file system that opens only listed paths.
#ifndef TALLYHAWK_TESTS_ENV_ENV_FIXTURE_H
#define TALLYHAWK_TESTS_ENV_ENV_FIXTURE_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "env/process_state_testing.h"
#include "platform/files.h"
#include "platform/testing/fake_system_info.h"

namespace env_test {

class OpenableFiles : public platform::Files {
 public:
  std::set<std::u16string> openable;
  std::vector<std::u16string> opened;
  std::u16string executable = u"/opt/host/bin/host";
  std::u16string module = u"/opt/host/lib/libtallyhawk.so.1";

  std::u16string ConfigFolder() override { return u"/home/u/.config"; }
  bool IsDirectory(const std::u16string&) override { return true; }
  bool CreateDirectory(const std::u16string&) override { return true; }
  bool CanOpenForRead(const std::u16string& path) override {
    opened.push_back(path);
    return openable.count(path) != 0;
  }
  std::u16string ExecutablePath() override { return executable; }
  std::u16string ModulePath() override { return module; }
};

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env::ResetEnvStateForTesting();
    platform::SetSystemInfo(&info);
    platform::SetFiles(&files);
  }
  void TearDown() override {
    env::ResetEnvStateForTesting();
    platform::SetSystemInfo(nullptr);
    platform::SetFiles(nullptr);
  }

  platform::FakeSystemInfo info;
  OpenableFiles files;
};

}  // namespace env_test

#endif
