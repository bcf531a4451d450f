// The device values on the real Win32 calls: the version numbers from ntdll
// (Wine reports the Windows version of its prefix), the screen from GDI on
// the X display Wine draws on, and the version resource read back from the
// file that holds the module's code (this test program carries the
// module's version resource).
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "env/settings_path.h"
#include "env/process_state_testing.h"
#include "env/system_params.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "env/win32/system_answers.h"

namespace {

std::string Value(const char* key) {
  platform::BstrHolder name, value;
  systemParamTable().at(platform::Utf8ToUtf16(key))(name.Out(), value.Out());
  return platform::Utf16ToUtf8(value.ValueOrEmpty());
}

class Win32RealSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { env::ResetEnvStateForTesting(); }
  void TearDown() override { env::ResetEnvStateForTesting(); }
};

TEST_F(Win32RealSourcesTest, OsVersionIsTheSystemsOwn) {
  const std::string expected = env_test::SystemOsVersion();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Value("os_vrsn"), expected);
  EXPECT_EQ(Value("zr_os_bit"), "2") << "a 64-bit system";
  EXPECT_NE(Value("zr_os_type"), "1") << "an NT release";
}

TEST_F(Win32RealSourcesTest, SdkVersionComesFromTheVersionResource) {
  ASSERT_FALSE(GetModulePath(ModuleKind::Reporter).empty());
  EXPECT_EQ(Value("zr_sdkversion"), TALLYHAWK_TEST_VERSION);
  EXPECT_EQ(Value("app_vr"), TALLYHAWK_TEST_VERSION) << "the test executable holds the module's code";
}

TEST_F(Win32RealSourcesTest, ScreenValuesFromTheDisplay) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "Wine has no display to draw on";
  EXPECT_EQ(Value("resolution"), env_test::SystemResolution());
  EXPECT_EQ(Value("dpi"), std::to_string(env_test::SystemDpiY() * 100 / 96));
}

}  // namespace
