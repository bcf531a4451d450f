// The settings cache against real INI files in a private folder and against
// a profile that records (and can fail) what the cache asks of it.
#include "host/settings_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/settings_cache_fixture.h"
#include "platform/debug_log.h"
#include "platform/text.h"

namespace {

using settings_cache_testing::SettingsCacheTest;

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
// Event names become sections: a name holding a lone surrogate (written as
// U+FFFD on Linux, as itself in a UTF-16 file on Windows) must be found
// again by the next process, so its counter continues and the file keeps
// one section for it.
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

// Event names become section names, and a name must be found again by the
// next process whatever it holds (on Windows: outside the ANSI code page, a
// lone surrogate), or its counter restarts in every process.
TEST_F(SettingsCacheTest, EventNamesOutsideAsciiContinueAcrossProcesses) {
  const std::u16string names[] = {u"zr_\u00e9t\u00e9", u"evt\u6771\u4eac", std::u16string(u"evt") + char16_t(0xD800),
                                  std::u16string(u"evt") + char16_t(0xDFFF) + u"x", u"evt\U0001F600"};
  for (int process = 1; process <= 3; ++process) {
    ResetHostStateForTesting();
    for (const std::u16string& name : names) {
      const int32_t count = cache.GetInt(file, name, u"count");
      EXPECT_EQ(count, process - 1) << platform::Utf16ToUtf8(name);
      cache.SetValue(file, name, u"count", platform::Utf8ToUtf16(std::to_string(count + 1)));
    }
    cache.Flush();
  }
  for (const std::u16string& name : names) EXPECT_EQ(OnDisk(file, name, u"count"), u"3");
}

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

}  // namespace
