// Sequence numbers and the numbering time stamp, composed against a real
// settings file in a private configuration folder, on virtual time.
#include "compose/sequence_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "compose/event_composer.h"
#include "env/settings_path.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "host/settings_cache.h"
#include "host/host_state_testing.h"
#include "platform/testing/profile_text.h"
#include "platform/testing/scoped_config_folder.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/virtual_clock.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// The two numbering parameters of one composed event, kept as text because that is how the
// composer's parameter map holds them.
struct Numbered {
  std::string seqid;
  std::string seqtime;
};

class SequenceParamsTest : public ::testing::Test {
 protected:
  // The folder check comes first because a failed ASSERT returns from SetUp, so nothing gets
  // redirected to an empty path. The resets then drop any state an earlier test left behind.
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    dir = temp.Path();
    configFolder.emplace(temp.Path());
    env::ResetEnvStateForTesting();
    ResetHostStateForTesting();
    // Only a path at this point. The file appears when WriteSettings creates it or when a cache
    // flush writes it.
    file = dir / "Corvena" / "ZrConfig" / "cfg.ini";
  }
  // Runs while the private folder is still in place, since fixture members are destroyed only
  // after TearDown returns.
  void TearDown() override {
    ResetHostStateForTesting();
    env::ResetEnvStateForTesting();
  }

  // Uses a new composer for each event, so numbers that continue from one call to the next must
  // come from the shared cache or the file. Passing a null provider is allowed and leaves the
  // numbering without a settings file.
  Numbered Compose(const std::optional<std::u16string>& name, IStringProvider* provider) {
    EventComposer composer;
    composer.settingsFileNameProvider = provider;
    composer.AddSequenceParams(CSettingsCache::GetInstance(), name);
    EXPECT_EQ(composer.eventName, name);
    // Must come before the lookups below: operator[] inserts a missing name, which would hide an
    // absent parameter from the size check.
    EXPECT_EQ(composer.eventParams.size(), 2u);
    return {composer.eventParams["zr_seqid"], composer.eventParams["zr_seqtime"]};
  }
  // Composes a whole event, so every call uses up a number. Use Count to look at a counter without
  // moving it.
  std::string Seq(const char16_t* name) { return Compose(std::u16string(name), &provider).seqid; }

  // Meant to run before the first event of a test, because values the cache already holds are not
  // read again. The stream is a temporary and closes at the end of its statement, so the text is
  // on disk on return.
  void WriteSettings(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  std::string ReadSettings() { return platform::ProfileText(file); }
  // The cached count of a section, as the next event would see it.
  int32_t Count(const char16_t* section) {
    // Asks the cache and not the file, as new counts reach the file only with a flush. A section
    // without a count gives 0.
    return CSettingsCache::GetInstance().GetInt(platform::Utf8ToUtf16(file.string()), section,
                                                u"count");
  }

  // Declared before its installer, so it is built first and destroyed last. Its starting time is
  // the 1767225600000 that the tests expect as the first time stamp.
  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
  // The host's settings-file-name provider.
  fakehost::FakeStringProvider provider{std::string("cfg")};
  platform::TempDir temp;
  std::optional<platform::ScopedConfigFolder> configFolder;
  fs::path dir;
  fs::path file;
};

TEST_F(SequenceParamsTest, FreshFileNumbersFromOneUnderOneTimeStamp) {
  const Numbered first = Compose(u"zr_pgin", &provider);
  EXPECT_EQ(first.seqid, "1");
  EXPECT_EQ(first.seqtime, "1767225600000");
  clock.Advance(5000);
  // Five seconds have passed, yet the stamp stays the same: it marks the start of the numbering,
  // not the time of each event.
  const Numbered second = Compose(u"zr_pgin", &provider);
  EXPECT_EQ(second.seqid, "2");
  EXPECT_EQ(second.seqtime, first.seqtime);
}

TEST_F(SequenceParamsTest, AppLevelEventsShareOneCounter) {
  EXPECT_EQ(Seq(u"zr_vst"), "1");
  EXPECT_EQ(Seq(u"zr_pgin"), "1");
  // The group has counted only zr_vst so far, so this is 2. The zr_pgin event in between used its
  // own section and moved nothing here.
  EXPECT_EQ(Seq(u"zr_appin"), "2");
  EXPECT_EQ(Seq(u"zr_act"), "3");
  EXPECT_EQ(Seq(u"zr_origin_vst"), "4");
  EXPECT_EQ(Seq(u"zr_appout"), "5");
  EXPECT_EQ(Count(u"zr_app_group"), 5);
  EXPECT_EQ(Count(u"zr_vst"), 0);
}

TEST_F(SequenceParamsTest, AppGroupMembershipIsExact) {
  struct Case {
    std::optional<std::u16string> name;
    bool member;
  };
  // A different case, a trailing space, an empty name and an absent one all fail to match, so
  // names must not be folded or trimmed before the comparison.
  const Case cases[] = {
      {u"zr_origin_vst", true}, {u"zr_vst", true},  {u"zr_act", true},
      {u"zr_appin", true},      {u"zr_appout", true}, {u"ZR_VST", false},
      {u"zr_vst ", false},      {u"zr_pgin", false}, {u"", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sequence_params::IsAppGroupEvent(c.name), c.member)
        << (c.name ? platform::Utf16ToUtf8(*c.name) : "<absent>");
}

TEST_F(SequenceParamsTest, NameOutsideTheCatalogueHasItsOwnSection) {
  EXPECT_EQ(Seq(u"foo"), "1");
  EXPECT_EQ(Seq(u"foo"), "2");
  EXPECT_EQ(Seq(u"zr_clck"), "1");
  // Counts stay in memory until this call, so the file has to be read after it.
  CSettingsCache::GetInstance().Flush();
  EXPECT_NE(ReadSettings().find("[foo]\ncount=2\n"), std::string::npos) << ReadSettings();
}

// The numbering keeps where the cache holds its values, never the values:
// stores made past it, a new settings file and an emptied cache all count.
TEST_F(SequenceParamsTest, NumberingFollowsTheCacheAndTheFile) {
  CSettingsCache& cache = CSettingsCache::GetInstance();
  const std::u16string path = platform::Utf8ToUtf16(file.string());
  EXPECT_EQ(Seq(u"zr_pgin"), "1");
  // Stores 41 behind the numbering's back. The next event gives 42, which a privately kept copy of
  // the count would have missed.
  cache.SetValue(path, u"zr_pgin", u"count", u"41");
  EXPECT_EQ(Seq(u"zr_pgin"), "42");
  // An empty stamp counts as none, so the next event takes the clock's time: 1767225600000 + 5000.
  cache.SetValue(path, u"seq_time", u"timestamp", u"");
  clock.Advance(5000);
  EXPECT_EQ(Compose(u"zr_pgin", &provider).seqtime, "1767225605000");
  // Many sections in turn, more than the numbering keeps at hand.
  for (int round = 1; round <= 2; ++round)
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(Seq((u"ev" + platform::Utf8ToUtf16(std::to_string(i))).c_str()),
                std::to_string(round));
  // The event that fetched the new stamp took 43, so 44 shows that the forty other sections left
  // this counter alone.
  EXPECT_EQ(Seq(u"zr_pgin"), "44");
  // Another settings file numbers from its own counters, and back again.
  fakehost::FakeStringProvider other{std::string("other")};
  // Clears the settings path already chosen, so that the other provider gets asked. The cache is
  // not reset and still holds the first file's count of 44, hence 45 on the way back.
  env::ResetEnvStateForTesting();
  EXPECT_EQ(Compose(u"zr_pgin", &other).seqid, "1");
  env::ResetEnvStateForTesting();
  EXPECT_EQ(Seq(u"zr_pgin"), "45");
  // An emptied cache reads the file again.
  cache.Flush();
  // Follows the flush, so 45 is already on disk and the next event reads it back and gives 46.
  ResetHostStateForTesting();
  EXPECT_EQ(Seq(u"zr_pgin"), "46");
  EXPECT_EQ(Compose(std::nullopt, &provider).seqid, "1");
  EXPECT_EQ(Compose(std::nullopt, &provider).seqid, "2");
}

TEST_F(SequenceParamsTest, PassingTheLimitResetsTheSixStandardSections) {
  WriteSettings(
      "[zr_imp]\ncount=299998\n[zr_app_group]\ncount=12\n[zr_pgin]\ncount=40\n"
      "[zr_pgout]\ncount=39\n[zr_imp_end]\ncount=8\n[zr_clck]\ncount=7\n"
      "[zr_video_start]\ncount=77\n[foo]\ncount=5\n");
  EXPECT_EQ(Seq(u"zr_imp"), "299999");
  EXPECT_EQ(Count(u"zr_pgin"), 40);
  // The stored count is now 299999, and the next step would reach 300000. The event gets 1
  // instead, and the other five standard sections drop to 0.
  EXPECT_EQ(Seq(u"zr_imp"), "1");
  for (const char16_t* section : {u"zr_app_group", u"zr_pgin", u"zr_pgout", u"zr_imp_end",
                                  u"zr_clck"})
    EXPECT_EQ(Count(section), 0) << platform::Utf16ToUtf8(section);
  EXPECT_EQ(Count(u"zr_imp"), 1);
  // Sections outside the six keep counting through the reset: 77 becomes 78 and, below, 5 becomes
  // 6.
  EXPECT_EQ(Seq(u"zr_video_start"), "78");
  EXPECT_EQ(Seq(u"foo"), "6");
}

// The section that hits the limit need not be one of the six. It restarts itself and clears them,
// here zr_pgin from 9 to 0, while zr_video_start keeps its 3.
TEST_F(SequenceParamsTest, VideoEndAtTheLimitResetsAndStartsAtOne) {
  WriteSettings("[zr_video_end]\ncount=299999\n[zr_video_start]\ncount=3\n[zr_pgin]\ncount=9\n");
  EXPECT_EQ(Seq(u"zr_video_end"), "1");
  EXPECT_EQ(Count(u"zr_pgin"), 0);
  EXPECT_EQ(Count(u"zr_video_start"), 3);
  EXPECT_EQ(Seq(u"zr_video_end"), "2");
}

TEST_F(SequenceParamsTest, NegativeOrOverlargeCountRestarts) {
  // A count of -5 gives 1 and not -4. The other value is the largest 32-bit signed integer, to
  // which 1 cannot be added without overflow.
  WriteSettings("[zr_clck]\ncount=-5\n[zr_pgout]\ncount=2147483647\n");
  EXPECT_EQ(Seq(u"zr_clck"), "1");
  EXPECT_EQ(Seq(u"zr_pgout"), "1");
}

TEST_F(SequenceParamsTest, CountersWithoutTimeStampGetANewOne) {
  WriteSettings("[zr_pgin]\ncount=40\n[zr_app_group]\ncount=12\n");
  clock.SetNowMs(1800000000123);
  const Numbered first = Compose(u"zr_pgin", &provider);
  // The missing stamp does not restart the counters: 40 goes on to 41 and the group's 12 to 13.
  EXPECT_EQ(first.seqid, "41");
  EXPECT_EQ(first.seqtime, "1800000000123");
  EXPECT_EQ(Seq(u"zr_appin"), "13");
  CSettingsCache::GetInstance().Flush();
  EXPECT_NE(ReadSettings().find("[seq_time]\ntimestamp=1800000000123\n"), std::string::npos);
}

// A new process starts from what the last flush wrote, time stamp included.
TEST_F(SequenceParamsTest, NumberingContinuesFromTheFlushedFile) {
  Seq(u"zr_pgin");
  const Numbered second = Compose(u"zr_pgin", &provider);
  CSettingsCache::GetInstance().Flush();
  Seq(u"zr_pgin");  // after the last flush: lost with the process
  // The two resets stand for a new process. The flush saved 2, so 3 is given out a second time,
  // under the old stamp although a minute has passed.
  ResetHostStateForTesting();
  env::ResetEnvStateForTesting();
  clock.Advance(60000);
  const Numbered next = Compose(u"zr_pgin", &provider);
  EXPECT_EQ(next.seqid, "3");
  EXPECT_EQ(next.seqtime, second.seqtime);
}

TEST_F(SequenceParamsTest, WithoutASettingsFileNumbersLiveInMemory) {
  EXPECT_EQ(Compose(u"zr_pgin", nullptr).seqid, "1");
  const Numbered second = Compose(u"zr_pgin", nullptr);
  EXPECT_EQ(second.seqid, "2");
  EXPECT_EQ(second.seqtime, "1767225600000");
  // With no path for these values the flush has nowhere to write them, so the file must not
  // appear.
  CSettingsCache::GetInstance().Flush();
  EXPECT_FALSE(fs::exists(file));
}

// An absent or empty name counts under the empty section, which no INI file
// can hold: it is numbered in memory and never written.
TEST_F(SequenceParamsTest, AbsentNameCountsInMemoryOnly) {
  EXPECT_EQ(Compose(std::nullopt, &provider).seqid, "1");
  // Gives 2 because an empty name and an absent one share a counter.
  EXPECT_EQ(Compose(u"", &provider).seqid, "2");
  EXPECT_EQ(Seq(u"zr_pgin"), "1");
  CSettingsCache::GetInstance().Flush();
  const std::string text = ReadSettings();
  EXPECT_EQ(text.find("[]"), std::string::npos) << text;
  // Shows that the flush did write, so the missing empty section above is not just the result of
  // an empty file.
  EXPECT_NE(text.find("[zr_pgin]\ncount=1\n"), std::string::npos) << text;
}

}  // namespace
