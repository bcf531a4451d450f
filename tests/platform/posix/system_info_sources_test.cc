// The parsing rules of the Linux sources: kernel release texts, machine
// names, the Xft.dpi resource.
#include "platform/posix/system_info_sources.h"

#include <gtest/gtest.h>

namespace {

using platform::posix::ArchitectureOfMachine;
using platform::posix::DpiFromResources;
using platform::posix::ParseKernelRelease;

TEST(KernelRelease, MajorMinorAndPatchAsBuild) {
  struct Row {
    const char* release;
    bool parsed;
    uint32_t major, minor, build;
  };
  // A missing minor or patch number reads as 0, and text after the numbers, such as "-fc-v5701" or
  // "+", is ignored. 4294967295 is the largest uint32_t and still parses, while 99999999999 does
  // not fit and fails the whole text instead of wrapping.
  const Row rows[] = {
      {"6.18.44-fc-v5701", true, 6, 18, 44},  {"5.15.0-91-generic", true, 5, 15, 0},
      {"6.1", true, 6, 1, 0},                {"4", true, 4, 0, 0},
      {"6.8.0+", true, 6, 8, 0},             {"", false, 0, 0, 0},
      {"linux", false, 0, 0, 0},             {"99999999999.1.1", false, 0, 0, 0},
      {"4294967295.2.3", true, 4294967295u, 2, 3},
  };
  for (const Row& row : rows) {
    const auto numbers = ParseKernelRelease(row.release);
    ASSERT_EQ(numbers.has_value(), row.parsed) << row.release;
    // Rows that expect a failure end here, because an empty optional has no numbers to compare.
    if (!numbers) continue;
    EXPECT_EQ(numbers->major, row.major) << row.release;
    EXPECT_EQ(numbers->minor, row.minor) << row.release;
    EXPECT_EQ(numbers->build, row.build) << row.release;
  }
}

TEST(MachineName, ArchitectureCodes) {
  EXPECT_EQ(ArchitectureOfMachine("x86_64"), 9);
  EXPECT_EQ(ArchitectureOfMachine("aarch64"), 12);
  EXPECT_EQ(ArchitectureOfMachine("i686"), 0);
  EXPECT_EQ(ArchitectureOfMachine("ia64"), 6);
  EXPECT_EQ(ArchitectureOfMachine("armv7l"), 5);
  EXPECT_EQ(ArchitectureOfMachine("riscv64"), platform::posix::kUnknownArchitecture);
  EXPECT_EQ(ArchitectureOfMachine(""), platform::posix::kUnknownArchitecture);
}

TEST(XResources, XftDpi) {
  EXPECT_EQ(DpiFromResources("Xft.dpi:\t120\n"), 120);
  // The entry is found between other resources, and 143.6 is rounded to the nearest whole number,
  // 144, not cut to 143.
  EXPECT_EQ(DpiFromResources("Xcursor.size:\t24\nXft.dpi:\t143.6\nXft.hinting:\t1\n"), 144);
  EXPECT_EQ(DpiFromResources("Xft.dpi: 96"), 96);
  // The name must match up to the colon; sharing the prefix "Xft.dpi" is not enough.
  EXPECT_EQ(DpiFromResources("Xft.dpix:\t120\n"), 0);
  EXPECT_EQ(DpiFromResources("*Xft.dpi:\t120\n"), 0);
  EXPECT_EQ(DpiFromResources("Xft.dpi:\tlarge\n"), 0);
  EXPECT_EQ(DpiFromResources("Xft.dpi:\t-5\n"), 0);
  EXPECT_EQ(DpiFromResources("Xft.dpi:\tnan\n"), 0);
  // 1e300 is a valid double but far outside the range of int, so it must be refused before any
  // conversion.
  EXPECT_EQ(DpiFromResources("Xft.dpi:\t1e300\n"), 0);
  EXPECT_EQ(DpiFromResources(""), 0);
}

}  // namespace
