// A clean process state for the subsystem's tests: its caches reset, a
// FakeSystemInfo installed and a file system that opens only listed paths.
#ifndef TALLYHAWK_TESTS_ENV_ENV_FIXTURE_H
#define TALLYHAWK_TESTS_ENV_ENV_FIXTURE_H

#include <gtest/gtest.h>

#include "env/process_state_testing.h"
#include "platform/testing/fake_files.h"
#include "platform/testing/fake_system_info.h"
#include "platform/testing/scoped_install.h"

namespace env_test {

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env::ResetEnvStateForTesting();
    // In the form the platform's path rules give back: the normalised
    // paths the collectors ask about are these.
    files.SetExecutablePath(platform::NativePath(u"/opt/host/bin/host"));
    files.SetModulePath(platform::NativePath(u"/opt/host/lib/libtallyhawk.so.1"));
  }
  void TearDown() override { env::ResetEnvStateForTesting(); }

  platform::FakeSystemInfo info;
  platform::ScopedSystemInfo infoInstalled{info};
  // Opens only the files added to it.
  platform::FakeFiles files;
  platform::ScopedFiles filesInstalled{files};
};

}  // namespace env_test

#endif
