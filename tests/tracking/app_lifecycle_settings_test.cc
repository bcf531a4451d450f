// The two settings of app lifecycle tracking: the visit interval (its
// default, its once-per-process read, its arithmetic) and the install flag.
#include "tracking/app_lifecycle_test_support.h"
#include "tracking/app_settings.h"

namespace app_lifecycle_test {
namespace {

using Names = std::vector<std::string>;

// One setting and one gap between hide and show, with whether the gap is long enough for new
// visits.
struct IntervalCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  // With nullopt the key is not written at all, which is how the default is tested.
  std::optional<std::u16string> setting;
  uint32_t gapMs;
  bool visits;
};

class VisitIntervalTest : public AppLifecycleTest,
                          public ::testing::WithParamInterface<IntervalCase> {};

// Shown, hidden, then shown again after the gap.
TEST_P(VisitIntervalTest, ReshowAfterGapCountsAsVisitWhenIntervalPassed) {
  // Marks the app as installed, so that no zr_act mixes into the expected events.
  SetSetting(u"ZrInstall", u"Flag", u"1");
  if (GetParam().setting) SetSetting(u"ZrWndActive", u"IntervalMinute", *GetParam().setting);
  Show("main");
  Hide("main");
  Take();
  clock_.Advance(GetParam().gapMs);
  Show("main");
  // The app comes in again in either case; the interval decides only about the two visit events.
  const Names expected =
      GetParam().visits ? Names{"zr_origin_vst", "zr_vst", "zr_appin"} : Names{"zr_appin"};
  EXPECT_EQ(Take(), expected);
}

// The gap must exceed the interval: 900000 ms is not enough for fifteen minutes, 900001 ms is. A
// setting of 0 behaves like an absent one, since a literal zero would already give visits after 14
// minutes. The case of thirty uses a gap above the default but below the setting.
INSTANTIATE_TEST_SUITE_P(
    Settings, VisitIntervalTest,
    ::testing::Values(IntervalCase{"AbsentAtFifteen", std::nullopt, 15 * kMinute, false},
                      IntervalCase{"AbsentPastFifteen", std::nullopt, 15 * kMinute + 1, true},
                      IntervalCase{"ZeroBeforeFifteen", u"0", 14 * kMinute, false},
                      IntervalCase{"ZeroPastFifteen", u"0", 15 * kMinute + 1, true},
                      IntervalCase{"OneAtSixtySeconds", u"1", 60000, false},
                      IntervalCase{"OneAfterSixtyOneSeconds", u"1", 61000, true},
                      IntervalCase{"ThirtyAfterSixteen", u"30", 16 * kMinute, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AppLifecycleTest, IntervalIsReadOncePerProcess) {
  SetSetting(u"ZrWndActive", u"IntervalMinute", u"1");
  Show("main");
  Hide("main");
  clock_.Advance(61000);
  Show("main");
  EXPECT_EQ(profile_.Reads(u"ZrWndActive", u"IntervalMinute"), 1);

  // The gap of 61000 ms exceeds the one minute read earlier but not the sixty written now, so
  // visits after it prove that the first value is still in use.
  SetSetting(u"ZrWndActive", u"IntervalMinute", u"60");
  Hide("main");
  Take();
  clock_.Advance(61000);
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
  EXPECT_EQ(profile_.Reads(u"ZrWndActive", u"IntervalMinute"), 1);
}

// The clock goes back one day between hide and show. The difference is negative and must not turn
// into a huge unsigned gap that would count as elapsed.
TEST_F(AppLifecycleTest, ClockGoingBackIsNeverAnElapsedInterval) {
  Show("main");
  Hide("main");
  Take();
  clock_.SetNowMs(clock_.NowMs() - 24 * 60 * int64_t{kMinute});
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_appin"}));
}

TEST(IntervalArithmetic, ThirtyTwoBitLimitAndSignedDifference) {
  struct Row {
    const char* label;
    int64_t nowMs;
    int64_t storedMs;
    int32_t minutes;
    bool elapsed;
  };
  // The limit is minutes * 60000 cut to 32 bits, while the difference stays signed. So 20000 ms
  // exceeds the wrapped limit of 12704, and 30 days do not reach the 49.7 that -1 gives. The last
  // row's difference does not fit in 64 bits; wrapped, it would be 1 ms, still below fifteen
  // minutes.
  const Row rows[] = {
      {"just over", 900001, 0, 15, true},
      {"exactly at", 900000, 0, 15, false},
      {"negative difference", 0, 1, 15, false},
      {"no stored time", 1767225600000, 0, 15, true},
      // 71583 * 60000 wraps to 12704 in 32 bits.
      {"wrapped product", 20000, 0, 71583, true},
      // -1 * 60000 read as unsigned is about 49.7 days.
      {"negative minutes", 30LL * 24 * 3600 * 1000, 0, -1, false},
      {"far apart times", INT64_MIN, INT64_MAX, 15, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app_lifecycle::IsIntervalElapsed(row.nowMs, row.storedMs, row.minutes), row.elapsed)
        << row.label;
  }
}

TEST_F(AppLifecycleTest, SettingsAreReadAndWrittenInTheHostsSettingsFile) {
  fakehost::FakeStringProvider baseName(std::string("cfg"));
  providers_.settingsFileNameProvider = &baseName;
  SetSetting(u"ZrWndActive", u"IntervalMinute", u"1");
  Show("main");
  Hide("main");
  clock_.Advance(61000);
  Show("main");
  EXPECT_EQ(profile_.Reads(u"ZrInstall", u"Flag"), 1);
  EXPECT_EQ(profile_.Reads(u"ZrWndActive", u"IntervalMinute"), 1);
  // Comparing the whole set of paths also shows that no other file was touched.
  EXPECT_EQ(profile_.Paths(), std::set<std::u16string>{SettingsFile()});
}

TEST_F(AppLifecycleTest, FirstRunCheckWritesTheFlagOnce) {
  EXPECT_TRUE(app_lifecycle::CheckFirstRun(&settingsName_));
  EXPECT_EQ(Setting(u"ZrInstall", u"Flag"), u"1");
  EXPECT_FALSE(app_lifecycle::CheckFirstRun(&settingsName_));
}

// The check keeps no memory of its own: without a stored flag it answers true again. The limit of
// one activation per process has to come from its caller.
TEST_F(AppLifecycleTest, FirstRunCheckIsTrueEveryTimeWhenFlagCannotBeWritten) {
  profile_.SetWritesFail(true);
  EXPECT_TRUE(app_lifecycle::CheckFirstRun(&settingsName_));
  EXPECT_TRUE(app_lifecycle::CheckFirstRun(&settingsName_));
}

TEST_F(AppLifecycleTest, AnyNonZeroFlagMeansInstalled) {
  SetSetting(u"ZrInstall", u"Flag", u"2");
  EXPECT_FALSE(app_lifecycle::CheckFirstRun(&settingsName_));
  // The flag is left as found, not normalized to 1.
  EXPECT_EQ(Setting(u"ZrInstall", u"Flag"), u"2");
}

}  // namespace
}  // namespace app_lifecycle_test
