// The settings cache against real INI files in a private folder and against
// a profile that records (and can fail) what the cache asks of it.
#include "host/settings_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/host_state_testing.h"
#include "platform/debug_log.h"
#include "platform/profile.h"
#include "platform/testing/forwarding.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using platform::Profile;

// Forwards to the file-backed profile, counting reads and recording every
// write batch; with `failWrites` a write touches nothing and reports false.
class RecordingProfile : public platform::ForwardingProfile {
 public:
  explicit RecordingProfile(Profile& disk) : ForwardingProfile(&disk) {}

  int32_t GetInt(const std::u16string& path, const std::u16string& section,
                 const std::u16string& key, int32_t defaultValue) override {
    ++reads;
    return ForwardingProfile::GetInt(path, section, key, defaultValue);
  }
  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override {
    ++reads;
    return ForwardingProfile::GetString(path, section, key, defaultValue, maxUnits);
  }
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    batches.push_back({path, entries});
    return !failWrites && ForwardingProfile::WriteStrings(path, entries);
  }
  void RemoveStaleTemporaries(const std::u16string& path) override {
    tidied.push_back(path);
    ForwardingProfile::RemoveStaleTemporaries(path);
  }

  struct Batch {
    std::u16string path;
    std::vector<Entry> entries;
  };
  std::atomic<int> reads{0};
  std::vector<Batch> batches;
  std::vector<std::u16string> tidied;
  bool failWrites = false;
};

class SettingsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    dir = temp.Path();
    file = Path("cfg.ini");
    ResetHostStateForTesting();
  }
  void TearDown() override {
    ResetHostStateForTesting();
  }

  std::u16string Path(const std::string& name) const {
    return platform::Utf8ToUtf16((dir / name).string());
  }
  void WriteFile(const std::u16string& path, const std::string& bytes) {
    std::ofstream(platform::Utf16ToUtf8(path), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::u16string& path) {
    std::ifstream in(platform::Utf16ToUtf8(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The file's value, read past the cache.
  std::u16string OnDisk(const std::u16string& path, const std::u16string& section,
                        const std::u16string& key) {
    return disk.GetString(path, section, key, u"<missing>", 1000);
  }

  CSettingsCache& cache = CSettingsCache::GetInstance();
  Profile& disk = platform::GetProfile();
  RecordingProfile recorder{disk};
  platform::ScopedProfile recorderInstalled{recorder};
  platform::TempDir temp;
  fs::path dir;
  std::u16string file;
};

TEST_F(SettingsCacheTest, GetInstanceIsOneObject) {
  EXPECT_EQ(&CSettingsCache::GetInstance(), &cache);
}

TEST_F(SettingsCacheTest, MissingIntIsZeroAndTheFlushWritesIt) {
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 0);
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"<missing>");
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"0");
}

TEST_F(SettingsCacheTest, MissingStringCachesItsDefault) {
  EXPECT_EQ(cache.GetString(file, u"seq_time", u"timestamp", u"dflt"), u"dflt");
  EXPECT_EQ(cache.GetString(file, u"seq_time", u"timestamp", u"other"), u"dflt");
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"seq_time", u"timestamp"), u"dflt");
}

TEST_F(SettingsCacheTest, LongStringIsCutTo258Units) {
  WriteFile(file, "[s]\nk=" + std::string(300, 'x') + "\n");
  EXPECT_EQ(cache.GetString(file, u"s", u"k", u""), std::u16string(258, u'x'));
  EXPECT_EQ(cache.GetString(Path("none.ini"), u"s", u"k", std::u16string(300, u'y')),
            std::u16string(258, u'y'));
}

TEST_F(SettingsCacheTest, StoredValueIsReadBackWithoutTheFile) {
  WriteFile(file, "[zr_clck]\ncount=3\n");
  cache.SetValue(file, u"zr_clck", u"count", u"7");
  EXPECT_EQ(cache.GetInt(file, u"zr_clck", u"count"), 7);
  EXPECT_EQ(recorder.reads, 0);
  EXPECT_EQ(OnDisk(file, u"zr_clck", u"count"), u"3");
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_clck", u"count"), u"7");
}

TEST_F(SettingsCacheTest, EntryReadsAndStoresTheKeyedValue) {
  WriteFile(file, "[zr_clck]\ncount=3\n[seq_time]\ntimestamp=17\n");
  const CSettingsCache::Entry count = cache.IntEntry(file, u"zr_clck", u"count");
  const CSettingsCache::Entry stamp = cache.StringEntry(file, u"seq_time", u"timestamp", u"");
  const CSettingsCache::Entry missing = cache.StringEntry(file, u"seq_time", u"other", u"dflt");
  EXPECT_EQ(recorder.reads, 3);
  EXPECT_EQ(cache.IntEntry(file, u"zr_clck", u"count").value, count.value);
  EXPECT_EQ(recorder.reads, 3);
  EXPECT_EQ(cache.GetInt(count), 3);
  std::u16string text = u"old text";
  cache.GetString(stamp, text);
  EXPECT_EQ(text, u"17");
  cache.GetString(missing, text);
  EXPECT_EQ(text, u"dflt");
  // Stores either way are seen the other way.
  cache.SetValue(count, u"8");
  EXPECT_EQ(cache.GetInt(file, u"zr_clck", u"count"), 8);
  cache.SetValue(file, u"zr_clck", u"count", u"9x");
  EXPECT_EQ(cache.GetInt(count), 9);
  cache.SetValue(stamp, u"");
  EXPECT_EQ(cache.GetString(file, u"seq_time", u"timestamp", u"dflt"), u"");
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_clck", u"count"), u"9x");
  EXPECT_EQ(OnDisk(file, u"seq_time", u"other"), u"dflt");
  // A reset for testing empties the cache and moves the generation on.
  const uint64_t generation = cache.Generation();
  EXPECT_EQ(count.generation, generation);
  ResetHostStateForTesting();
  EXPECT_NE(cache.Generation(), generation);
  EXPECT_EQ(cache.IntEntry(file, u"zr_clck", u"count").generation, cache.Generation());
}

TEST_F(SettingsCacheTest, CachedTextParsesAsLeadingDecimal) {
  struct Case {
    std::u16string text;
    int32_t expected;
  };
  const Case cases[] = {
      {u"42", 42},           {u"  \t\n42x", 42},    {u"+5", 5},
      {u"-17", -17},         {u"abc", 0},           {u"", 0},
      {u"- 3", 0},           {u"12 34", 12},        {u"0x1F", 0},
      {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
      {u"-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    cache.SetValue(file, u"s", u"k", c.text);
    EXPECT_EQ(cache.GetInt(file, u"s", u"k"), c.expected) << platform::Utf16ToUtf8(c.text);
  }
}

TEST_F(SettingsCacheTest, ValueReadOnceIgnoresLaterFileChangesAndOverwritesThem) {
  WriteFile(file, "[zr_imp]\ncount=10\n");
  EXPECT_EQ(cache.GetInt(file, u"zr_imp", u"count"), 10);
  WriteFile(file, "[zr_imp]\ncount=99\n");
  EXPECT_EQ(cache.GetInt(file, u"zr_imp", u"count"), 10);
  EXPECT_EQ(recorder.reads, 1);
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_imp", u"count"), u"10");
}

TEST_F(SettingsCacheTest, FlushWritesEachFileOnceWithAllKeysInOrder) {
  const std::u16string other = Path("other.ini");
  cache.SetValue(file, u"b", u"count", u"2");
  cache.SetValue(other, u"x", u"k", u"9");
  cache.SetValue(file, u"a", u"count", u"1");
  cache.SetValue(file, u"a", u"Count", u"3");  // case differs: its own entry
  cache.Flush();
  ASSERT_EQ(recorder.batches.size(), 2u);
  const auto& first = recorder.batches[0].path == file ? recorder.batches[0] : recorder.batches[1];
  ASSERT_EQ(first.entries.size(), 3u);
  EXPECT_EQ(first.entries[0].key, u"Count");
  EXPECT_EQ(first.entries[1].key, u"count");
  EXPECT_EQ(first.entries[2].section, u"b");
  // The INI file holds one key for both spellings; the last write wins.
  EXPECT_EQ(OnDisk(file, u"a", u"count"), u"1");
  EXPECT_EQ(OnDisk(other, u"x", u"k"), u"9");
}

TEST_F(SettingsCacheTest, EmptyCacheFlushWritesNothing) {
  cache.Flush();
  EXPECT_TRUE(recorder.batches.empty());
}

TEST_F(SettingsCacheTest, EmptyPathLivesInMemoryOnly) {
  EXPECT_EQ(cache.GetInt(u"", u"zr_pgin", u"count"), 0);
  EXPECT_EQ(cache.GetString(u"", u"seq_time", u"timestamp", u"t"), u"t");
  cache.SetValue(u"", u"zr_pgin", u"count", u"5");
  cache.Flush();
  EXPECT_EQ(recorder.reads, 0);
  EXPECT_TRUE(recorder.batches.empty());
  EXPECT_EQ(cache.GetInt(u"", u"zr_pgin", u"count"), 5);
}

// Entries the INI text cannot hold stay in memory and cost the file nothing.
TEST_F(SettingsCacheTest, UnwritableEntriesDoNotBlockTheOthers) {
  cache.SetValue(file, u"", u"count", u"3");
  cache.SetValue(file, u"a]b", u"count", u"4");
  cache.SetValue(file, u"s", u"k", u"two\nlines");
  cache.SetValue(file, u"zr_pgin", u"count", u"5");
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"5");
  EXPECT_EQ(OnDisk(file, u"s", u"k"), u"<missing>");
  EXPECT_EQ(cache.GetInt(file, u"", u"count"), 3);
  EXPECT_EQ(ReadFile(file), "[zr_pgin]\ncount=5\n");
}

TEST_F(SettingsCacheTest, FullDiskLosesNothingInMemoryAndLeavesTheFileWhole) {
  WriteFile(file, "[zr_pgin]\ncount=4\n");
  recorder.failWrites = true;
  for (int i = 0; i < 3; ++i) {
    const int32_t count = cache.GetInt(file, u"zr_pgin", u"count");
    cache.SetValue(file, u"zr_pgin", u"count", platform::Utf8ToUtf16(std::to_string(count + 1)));
    cache.Flush();
  }
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 7);
  EXPECT_EQ(ReadFile(file), "[zr_pgin]\ncount=4\n");
  recorder.failWrites = false;
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"7");
}

// A folder component that is a regular file: the write really fails (even
// for root), and the flush still writes the other file.
TEST_F(SettingsCacheTest, UnwritableLocationIsSkippedAndOtherFilesAreWritten) {
  WriteFile(Path("plain"), "not a folder");
  const std::u16string blocked = Path("plain/cfg.ini");
  cache.SetValue(blocked, u"zr_pgin", u"count", u"8");
  cache.SetValue(file, u"zr_pgin", u"count", u"9");
  cache.Flush();
  EXPECT_EQ(cache.GetInt(blocked, u"zr_pgin", u"count"), 8);
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"9");
  EXPECT_EQ(ReadFile(Path("plain")), "not a folder");
}

TEST_F(SettingsCacheTest, CorruptFileReadsWhatItCanAndIsRepairedByTheFlush) {
  using namespace std::string_literals;
  const std::string junk = "\x00\xff\xfe\x01garbage\n[broken\n=novalue\n"s;
  WriteFile(file, junk + "[zr_pgin]\ncount=41\n\x80\x81\x82\n[zr_imp\ncount=x\n");
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 41);
  EXPECT_EQ(cache.GetInt(file, u"zr_clck", u"count"), 0);
  EXPECT_EQ(cache.GetString(file, u"seq_time", u"timestamp", u""), u"");
  cache.SetValue(file, u"zr_pgin", u"count", u"42");
  cache.SetValue(file, u"seq_time", u"timestamp", u"1767225600000");
  cache.Flush();
  ResetHostStateForTesting();
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), 42);
  EXPECT_EQ(cache.GetInt(file, u"zr_clck", u"count"), 0);
  EXPECT_EQ(cache.GetString(file, u"seq_time", u"timestamp", u""), u"1767225600000");
}

// The worker's read-increment-store against a UI thread that keeps
// flushing: no count may be lost in memory or on disk.
TEST_F(SettingsCacheTest, CountingWhileAnotherThreadFlushesLosesNothing) {
  constexpr int kEvents = 2000;
  std::atomic<bool> done{false};
  std::thread flusher([&] {
    for (int i = 0; i < kEvents && !done.load(); ++i) {
      cache.Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < kEvents; ++i) {
    const int32_t count = cache.GetInt(file, u"zr_pgin", u"count");
    cache.SetValue(file, u"zr_pgin", u"count", platform::Utf8ToUtf16(std::to_string(count + 1)));
  }
  done = true;
  flusher.join();
  EXPECT_EQ(cache.GetInt(file, u"zr_pgin", u"count"), kEvents);
  cache.Flush();
  EXPECT_EQ(OnDisk(file, u"zr_pgin", u"count"), u"2000");
}

// Event names become sections: a name holding a lone surrogate is written
// as U+FFFD and must be found again by the next process, so its counter
// continues and the file keeps one section for it.
TEST_F(SettingsCacheTest, LoneSurrogateNameContinuesAcrossProcesses) {
  const std::u16string name = u"evt\xD800";
  for (int process = 1; process <= 3; ++process) {
    ResetHostStateForTesting();
    const int32_t count = cache.GetInt(file, name, u"count");
    EXPECT_EQ(count, process - 1);
    cache.SetValue(file, name, u"count", platform::Utf8ToUtf16(std::to_string(count + 1)));
    cache.Flush();
  }
  EXPECT_EQ(ReadFile(file), "[evt\xEF\xBF\xBD]\ncount=3\n");
}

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
