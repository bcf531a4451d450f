// The collectors against FakeSystemInfo: the release code table, version
// fallbacks, bitness, screen values and their caches, file versions.
#include "env/system_info.h"

#include <gtest/gtest.h>

#include "env/env_fixture.h"
#include "env/system_dir.h"

namespace {

using env_test::EnvTest;
using platform::kPlatformIdNt;
using platform::OsVersion;

// The row has no build number because the code does not depend on one here; the test passes 0 for
// it.
struct CodeRow {
  uint32_t platformId, major, minor;
  uint8_t productType;
  int32_t code;
};

// For NT releases 6.0 to 6.3 and 10.0, product type 1 gives the first code of a pair and other
// types the next: 6.1 is 7 for type 1 and 8 for type 2. Release 5.1 gives 3 for both types. Minors
// without an entry, such as 5.3 or 10.1, fall back to 1, while 11.0 and 99.7 both give 15. Outside
// the NT family the code is 1, even for 6.1.
TEST(OsCode, TableOfReleases) {
  const CodeRow rows[] = {
      {1, 10, 0, 1, 1},           {0, 0, 0, 0, 1},
      {kPlatformIdNt, 0, 0, 1, 1}, {kPlatformIdNt, 4, 0, 1, 1},
      {kPlatformIdNt, 5, 0, 1, 2}, {kPlatformIdNt, 5, 1, 1, 3},
      {kPlatformIdNt, 5, 1, 3, 3}, {kPlatformIdNt, 5, 2, 1, 4},
      {kPlatformIdNt, 5, 3, 1, 1}, {kPlatformIdNt, 6, 0, 1, 5},
      {kPlatformIdNt, 6, 0, 3, 6}, {kPlatformIdNt, 6, 1, 1, 7},
      {kPlatformIdNt, 6, 1, 2, 8}, {kPlatformIdNt, 6, 2, 1, 9},
      {kPlatformIdNt, 6, 2, 3, 10}, {kPlatformIdNt, 6, 3, 1, 11},
      {kPlatformIdNt, 6, 3, 3, 12}, {kPlatformIdNt, 6, 4, 1, 1},
      {kPlatformIdNt, 7, 0, 1, 1}, {kPlatformIdNt, 9, 9, 1, 1},
      {kPlatformIdNt, 10, 0, 1, 13}, {kPlatformIdNt, 10, 0, 3, 14},
      {kPlatformIdNt, 10, 1, 1, 1}, {kPlatformIdNt, 11, 0, 1, 15},
      {kPlatformIdNt, 99, 7, 3, 15}, {platform::kPlatformIdPosix, 6, 1, 1, 1},
  };
  for (const CodeRow& r : rows) {
    // OsVersion takes the platform id after the build, not first as the row does, so the fields
    // are passed one by one.
    const OsVersion record{r.major, r.minor, 0, r.platformId, r.productType};
    EXPECT_EQ(env::OsCodeFor(record), r.code)
        << r.platformId << " " << r.major << "." << r.minor << " type " << int(r.productType);
  }
}

// The low 16 bits of 0xF0004A65 are 0x4A65, which is 19045. The kernel numbers replace the whole
// record, including its build of 100, and the kernel file is not asked.
TEST_F(EnvTest, OsVersionTakesKernelNumbersWithBuildCutTo16Bits) {
  info.osVersion = OsVersion{10, 0, 100, kPlatformIdNt, 1};
  info.kernelNumbers = platform::KernelVersionNumbers{10, 0, 0xF0004A65};
  EXPECT_EQ(env::GetOsVersionString(), u"10.0.19045");
  EXPECT_TRUE(info.fileVersionPaths.empty());
}

TEST_F(EnvTest, OsVersionFallsBackToKernelFileForMajorAndMinor) {
  info.osVersion = OsVersion{6, 2, 9200, kPlatformIdNt, 1};
  info.kernelNumbers.reset();
  // The high word 0x000A0000 holds 10 and 0. The low word's 0x4A65 would be build 19045, but the
  // expected text keeps 9200: the build stays that of the version record.
  info.fileVersions[platform::NativePath(u"/sys/dir/ntoskrnl.exe")] = {0x000A0000, 0x4A650001};
  files.AddReadableFile(platform::NativePath(u"/sys/dir/ntoskrnl.exe"));
  EXPECT_EQ(env::GetOsVersionString(), u"10.0.9200");
  // The code comes from the corrected numbers too: the record's own 6.2 would give 9.
  EXPECT_EQ(env::GetOsCode(), 13);
}

TEST_F(EnvTest, OsVersionKeepsVersionNumbersWhenKernelFileHasNone) {
  info.osVersion = OsVersion{6, 2, 9200, kPlatformIdNt, 1};
  info.kernelNumbers.reset();
  EXPECT_EQ(env::GetOsVersionString(), u"6.2.9200");
  EXPECT_EQ(info.fileVersionPaths, std::vector<std::u16string>{platform::NativePath(u"/sys/dir/ntoskrnl.exe")});
}

// Without a version record the kernel numbers are not asked for at all, and the zeros map to the
// fallback code.
TEST_F(EnvTest, NoVersionQueryGivesZerosAndCodeOne) {
  info.osVersion.reset();
  EXPECT_EQ(env::GetOsVersionString(), u"0.0.0");
  EXPECT_EQ(env::GetOsCode(), 1);
  EXPECT_EQ(info.kernelNumberCalls, 0);
}

// A record whose major is still 0 is not kept, so the second call asks again and finds 6.1. That
// one stays: the later 10.0, worth 13, is never read, and the query count stops at 2.
TEST_F(EnvTest, OsCodeRecordIsKeptOnceItsMajorIsKnown) {
  info.osVersion.reset();
  EXPECT_EQ(env::GetOsCode(), 1);
  info.osVersion = OsVersion{6, 1, 7601, kPlatformIdNt, 1};
  info.kernelNumbers = platform::KernelVersionNumbers{6, 1, 7601};
  EXPECT_EQ(env::GetOsCode(), 7);
  info.osVersion = OsVersion{10, 0, 1, kPlatformIdNt, 1};
  info.kernelNumbers = platform::KernelVersionNumbers{10, 0, 1};
  EXPECT_EQ(env::GetOsCode(), 7);
  EXPECT_EQ(info.osVersionCalls, 2);
}

TEST_F(EnvTest, NativeBitnessByArchitecture) {
  const std::pair<std::optional<uint16_t>, int32_t> rows[] = {
      {9, 2}, {6, 2}, {7, 2}, {12, 1}, {0, 1}, {5, 1}, {0xFFFF, 1}, {std::nullopt, 1}};
  for (const auto& [architecture, bitness] : rows) {
    // The bitness is kept once found, so without this reset the first row would answer for all the
    // others.
    env::ResetEnvStateForTesting();
    info.architecture = architecture;
    EXPECT_EQ(env::GetNativeBitness(), bitness) << architecture.value_or(-1);
  }
  // There is no reset from here on. A kept 1 is a full answer, not a sign of "not asked yet", so
  // architecture 9, worth 2 in the table, changes nothing.
  info.architecture = 12;
  EXPECT_EQ(env::GetNativeBitness(), 1);
  info.architecture = 9;
  EXPECT_EQ(env::GetNativeBitness(), 1) << "kept once set, even at 1";
}

TEST_F(EnvTest, ScreenResolutionIsFormattedAndKept) {
  info.screenWidth = 2560;
  info.screenHeight = 1440;
  EXPECT_EQ(env::GetScreenResolution(), u"2560 * 1440");
  info.screenWidth = 800;
  EXPECT_EQ(env::GetScreenResolution(), u"2560 * 1440");
  EXPECT_EQ(info.screenCalls, 1);
}

// Both sides must be positive, or the whole answer counts as missing. The fallback is not kept:
// two failed reads and the one that succeeds make three calls, and the last read comes from the
// cache.
TEST_F(EnvTest, NoScreenOrAHalfAnswerIsTheFallbackAskedAgain) {
  const std::pair<int32_t, int32_t> missing[] = {{0, 0}, {1920, 0}, {0, 1080}, {-1, 768}};
  for (const auto& [width, height] : missing) {
    env::ResetEnvStateForTesting();
    // The count belongs to the fake, not to the state reset above, so each row starts it anew.
    info.screenCalls = 0;
    info.screenWidth = width;
    info.screenHeight = height;
    EXPECT_EQ(env::GetScreenResolution(), u"0 * 0") << width << " x " << height;
    EXPECT_EQ(env::GetScreenResolution(), u"0 * 0") << width << " x " << height;
    info.screenWidth = 1024;
    info.screenHeight = 768;
    EXPECT_EQ(env::GetScreenResolution(), u"1024 * 768") << "asked again, then found";
    info.screenWidth = 800;
    EXPECT_EQ(env::GetScreenResolution(), u"1024 * 768") << "found values are kept";
    EXPECT_EQ(info.screenCalls, 3);
  }
}

// The percentage is dpi * 100 / 96, cut towards zero: 100 gives 104.17 and so 104, and -97 gives
// -101.04 and so -101.
TEST_F(EnvTest, DpiPercentOfLogicalDpi) {
  const std::pair<int32_t, int32_t> rows[] = {
      {96, 100}, {120, 125}, {144, 150}, {192, 200}, {100, 104}, {1, 1}, {-97, -101}};
  for (const auto& [dpi, percent] : rows) {
    env::ResetEnvStateForTesting();
    info.dpiY = dpi;
    EXPECT_EQ(env::GetDpiPercent(), percent) << dpi;
  }
}

// Zero stands for "no answer yet": both zeros and the 120 reach the source, the 144 does not.
TEST_F(EnvTest, DpiPercentZeroIsAskedAgainAndNonZeroKept) {
  info.dpiY = 0;
  EXPECT_EQ(env::GetDpiPercent(), 0);
  EXPECT_EQ(env::GetDpiPercent(), 0);
  info.dpiY = 120;
  EXPECT_EQ(env::GetDpiPercent(), 125);
  info.dpiY = 144;
  EXPECT_EQ(env::GetDpiPercent(), 125);
  EXPECT_EQ(info.dpiCalls, 3);
}

// Each 32-bit word splits into two unsigned halves: 0x00750003 is 117 and 3, and 0xFFFF is 65535,
// not -1. A readable file without a version gives an empty string, not zeros.
TEST_F(EnvTest, FileVersionStringFormatsTheFourHalves) {
  info.fileVersions[u"/a/host"] = {0x00020005, 0x00750003};
  info.fileVersions[u"/a/max"] = {0xFFFFFFFF, 0xFFFF0000};
  files.AddReadableFile(u"/a/host");
  files.AddReadableFile(u"/a/max");
  files.AddReadableFile(u"/a/plain");
  EXPECT_EQ(env::GetFileVersionString(u"/a/host"), u"2.5.117.3");
  EXPECT_EQ(env::GetFileVersionString(u"/a/max"), u"65535.65535.65535.0");
  EXPECT_EQ(env::GetFileVersionString(u"/a/plain"), u"");
}

// The empty path is turned away before the file is tried. The missing one fails to open, so its
// version is never queried although the fake has one ready.
TEST_F(EnvTest, FileVersionStringTouchesNoFileForEmptyOrMissingPaths) {
  info.fileVersions[u"/a/gone"] = {1, 1};
  EXPECT_EQ(env::GetFileVersionString(u""), u"");
  EXPECT_TRUE(files.OpenChecks().empty());
  EXPECT_EQ(env::GetFileVersionString(u"/a/gone"), u"");
  EXPECT_TRUE(info.fileVersionPaths.empty());
}

TEST_F(EnvTest, FileVersionClearsWordsOnFailure) {
  // The words start at 7 so that the zeros below can only come from the call.
  uint32_t ms = 7, ls = 7;
  EXPECT_FALSE(env::GetFileVersion(u"/none", ms, ls));
  EXPECT_EQ(ms, 0u);
  EXPECT_EQ(ls, 0u);
}

TEST_F(EnvTest, SystemDirEndsInOneSeparatorAndIsKept) {
  info.systemDirectory = u"/usr//lib";
  EXPECT_EQ(env::GetSystemDir(), platform::NativePath(u"/usr/lib/"));
  info.systemDirectory = u"/other";
  EXPECT_EQ(env::GetSystemDir(), platform::NativePath(u"/usr/lib/"));
  EXPECT_EQ(info.systemDirectoryCalls, 1);
}

// An empty answer must stay empty: adding a separator to it would turn it into the root folder.
TEST_F(EnvTest, SystemDirEmptyAnswerIsAskedAgain) {
  info.systemDirectory = u"";
  EXPECT_EQ(env::GetSystemDir(), u"");
  info.systemDirectory = u"/lib/";
  EXPECT_EQ(env::GetSystemDir(), platform::NativePath(u"/lib/"));
}

}  // namespace
