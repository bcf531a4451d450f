// The settings cache on Linux files: the temporaries an interrupted atomic
// write leaves, and a FIFO where the file should be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host/settings_cache_fixture.h"
#include "platform/debug_log.h"
#include "platform/text.h"

namespace {

using settings_cache_testing::SettingsCacheTest;
namespace fs = std::filesystem;

// An interrupted flush leaves its temporary file; the first use of the
// file removes old ones, and only once per file.
TEST_F(SettingsCacheTest, FirstUseOfAFileRemovesStaleTemporariesOnce) {
  auto stale = [this](const std::string& name) {
    WriteFile(Path(name), "[zr_pgin]\ncou");
    const timeval then[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    ASSERT_EQ(utimes((dir / name).c_str(), then), 0);
  };
  stale(".cfg.ini.Ab12Cd");
  cache.SetValue(file, u"zr_pgin", u"count", u"1");
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 1);
  EXPECT_TRUE(fs::exists(dir / ".cfg.ini.Ab12Cd"));
  EXPECT_EQ(cache.GetInt(file, u"zr_clck", u"count"), 0);
  EXPECT_FALSE(fs::exists(dir / ".cfg.ini.Ab12Cd"));
  stale(".cfg.ini.Ef34Gh");
  cache.Flush();
  cache.GetInt(u"", u"zr_pgin", u"count");
  cache.SetValue(Path("other.ini"), u"s", u"k", u"v");
  cache.Flush();
  EXPECT_TRUE(fs::exists(dir / ".cfg.ini.Ef34Gh"));
  EXPECT_EQ(recorder.tidied, (std::vector<std::u16string>{file, Path("other.ini")}));
}

// A FIFO at the path (which once blocked the worker in open for ever) and a
// folder that cannot be written: the counters live in memory, the FIFO stays
// untouched, and each path is told once in the debug log.
TEST_F(SettingsCacheTest, OddOrUnwritablePathsCountInMemoryAndAreToldOnce) {
  std::vector<std::string> lines;
  platform::debug_log::SetSinkForTesting([&lines](std::string_view line) { lines.emplace_back(line); });
  ASSERT_EQ(mkfifo(platform::Utf16ToUtf8(file).c_str(), 0600), 0);
  WriteFile(Path("plain"), "not a folder");
  const std::u16string blocked = Path("plain/cfg.ini");
  for (int event = 0; event < 3; ++event) {
    for (const std::u16string& path : {file, blocked}) {
      const int32_t count = cache.GetInt(path, u"zr_pgin", u"count");
      cache.SetValue(path, u"zr_pgin", u"count", platform::Utf8ToUtf16(std::to_string(count + 1)));
    }
    cache.Flush();
  }
  platform::debug_log::SetSinkForTesting(nullptr);
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 3);
  EXPECT_EQ(cache.GetInt(blocked, u"zr_pgin", u"count"), 3);
  EXPECT_TRUE(fs::is_fifo(dir / "cfg.ini"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find((dir / "cfg.ini").string()), std::string::npos);
  EXPECT_NE(lines[1].find((dir / "plain/cfg.ini").string()), std::string::npos);
}

}  // namespace
