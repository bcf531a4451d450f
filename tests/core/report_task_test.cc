// The worker task: launch pauses on virtual time, composition from the
// task's own copies only, and delivery of what it composed.
#include "host/settings_cache.h"
#include "core/report_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pipeline_state_testing.h"
#include "core/launch_events.h"
#include "core/thread_pool.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "platform/path_rules.h"
#include "platform/testing/capturing_transport.h"
#include "platform/testing/fake_system_info.h"
#include "platform/testing/memory_profile.h"
#include "platform/testing/scoped_config_folder.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/virtual_clock.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using fakehost::Pairs;
using fakehost::ReadPairs;
using fakehost::RecordedEvent;
using fakehost::RecordingChannel;

// Runs worker tasks against substitutes for the clock, system information, settings, inspection
// transport and host channel. Post builds a task and fixes its pause; RunReportTask then consumes
// it, usually on the test's own thread, and the tests compare the recorded sleeps, host events and
// inspection messages. The launch state outlives a single test, so it is reset on both sides of
// each one.
class ReportTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPipelineStateForTesting();
    env::ResetEnvStateForTesting();
    ASSERT_FALSE(configDir_.Path().empty());
    configHome_.emplace(configDir_.Path());
  }
  void TearDown() override {
    configHome_.reset();
    ResetPipelineStateForTesting();
    env::ResetEnvStateForTesting();
  }

  // The inspection switch in the settings file the "cfg" provider names.
  void SetSwitch(const std::u16string& value) {
    // The file name follows from the "cfg" that settingsName_ supplies. The path is normalized
    // before it serves as the key under which the value is stored.
    profile_.SetValue(platform::path::Normalize(configDir_.Path16() + u"/Corvena/ZrConfig/cfg.ini"), u"zr_jw_spy_tool",
                      u"switch", value);
  }
  // What posting does for the pipeline: the copy, the launch flag, the pause.
  std::unique_ptr<ReportTask> Post(const std::optional<std::u16string>& name,
                                   IReportChannel* channel) {
    auto task = std::make_unique<ReportTask>();
    task->channel = channel;
    task->settingsFileNameProvider = &settingsName_;
    task->settings = &CSettingsCache::GetInstance();
    task->eventName = name;
    task->delayed = IsLaunchEvent(name);
    // Only a launch event draws a delay; otherwise an ordinary event could use up the single long
    // one.
    if (task->delayed) task->delayMs = NextLaunchDelayMs();
    return task;
  }
  void PostAndRun(const std::u16string& name) { RunReportTask(Post(name, &channel_)); }

  // Each substitute is declared before the object that installs it. Members are destroyed in
  // reverse, so it is uninstalled before it goes away.
  platform::VirtualClock clock_;
  platform::ScopedClock clockInstalled_{clock_};
  platform::FakeSystemInfo systemInfo_;
  platform::ScopedSystemInfo systemInfoInstalled_{systemInfo_};
  platform::MemoryProfile profile_;
  platform::ScopedProfile profileInstalled_{profile_};
  platform::CapturingTransport transport_;
  platform::ScopedInspectionTransport transportInstalled_{transport_};
  RecordingChannel channel_;
  fakehost::FakeStringProvider settingsName_{std::string("cfg")};
  platform::TempDir configDir_;
  // Optional so that SetUp can install it after checking the directory, and TearDown can remove it
  // before the final resets.
  std::optional<platform::ScopedConfigFolder> configHome_;
};

TEST_F(ReportTaskTest, StartEventsPauseLongOnceThenShort) {
  for (const char16_t* name : {u"zr_origin_vst", u"zr_vst", u"zr_act", u"zr_appin", u"zr_pgin"})
    PostAndRun(name);
  // Five events give four sleeps: zr_pgin is no launch event and runs without a pause.
  EXPECT_THAT(clock_.Sleeps(), ElementsAre(1500u, 50u, 50u, 50u));
  EXPECT_EQ(channel_.Events().size(), 5u);
}

TEST_F(ReportTaskTest, OnlyTheFirstAppInPauses) {
  for (const char16_t* name : {u"zr_vst", u"zr_vst", u"zr_act"}) PostAndRun(name);
  // Both are posted before either runs, which shows that the first zr_appin is picked at posting.
  // It gets 50 because zr_vst already took the 1500.
  auto firstAppIn = Post(u"zr_appin", &channel_);
  auto secondAppIn = Post(u"zr_appin", &channel_);
  EXPECT_EQ(firstAppIn->delayMs, 50u);
  EXPECT_FALSE(secondAppIn->delayed);
  RunReportTask(std::move(firstAppIn));
  RunReportTask(std::move(secondAppIn));
  EXPECT_THAT(clock_.Sleeps(), ElementsAre(1500u, 50u, 50u, 50u));
}

// With the switch on, a missing channel suppresses the host event only; the inspection copy is
// still sent.
TEST_F(ReportTaskTest, TaskPostedWithoutChannelNeverReachesTheHost) {
  SetSwitch(u"1");
  auto task = Post(u"zr_pgin", nullptr);
  // A channel registered after the post is not in the task's copy.
  RunReportTask(std::move(task));
  EXPECT_THAT(channel_.Events(), IsEmpty());
  ASSERT_EQ(transport_.Sends().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(transport_.Sends()[0].message.rfind("eventcode=zr_pgin&", 0), 0u);
}

TEST_F(ReportTaskTest, ComposesFromTheTaskCopies) {
  auto task = Post(u"zr_custom_evt", &channel_);
  // The custom parameters bring their own zr_usid, yet the report must contain the session id from
  // the state. State fields left unset are expected as pairs with empty values.
  task->customParams =
      std::make_shared<const CustomParams>(CustomParams{{u"g", u"1"}, {u"zr_usid", u"from host"}});
  StateStrings state;
  state.sessionId = u"S1";
  state.businessId = u"b";
  task->state = std::make_shared<const StateStrings>(state);
  RunReportTask(std::move(task));
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].deliveredName, u"zr_custom_evt");
  const Pairs& pairs = reports[0].params;
  EXPECT_THAT(pairs, Contains(Pair("g", "1")));
  EXPECT_THAT(pairs, Contains(Pair("zr_usid", "S1")));
  EXPECT_THAT(pairs, Contains(Pair("zr_user_id", "")));
  EXPECT_THAT(pairs, Contains(Pair("zr_business_id", "b")));
  EXPECT_THAT(pairs, Contains(Pair("tab_experiment_id", "")));
}

TEST_F(ReportTaskTest, EachTaskGetsItsOwnSnapshotsWhenSnapshotsAlternate) {
  // The worker converts a shared snapshot once; a task with another
  // snapshot, a snapshot seen before, or none must still get its own.
  const auto globalsA = std::make_shared<const CustomParams>(CustomParams{{u"g", u"a"}});
  const auto globalsB =
      std::make_shared<const CustomParams>(CustomParams{{u"g", u"b"}, {u"only_b", u"1"}});
  StateStrings stateA;
  stateA.userId = u"ua";
  StateStrings stateB;
  stateB.userId = u"ub";
  const auto snapshotA = std::make_shared<const StateStrings>(stateA);
  const auto snapshotB = std::make_shared<const StateStrings>(stateB);
  struct Step {
    std::shared_ptr<const CustomParams> globals;
    std::shared_ptr<const StateStrings> state;
    std::optional<std::string> g;
    std::string userId;
  };
  // The steps repeat a pair of snapshots, change the globals alone, go back to earlier globals
  // with a new state, drop both, and then use both B snapshots. A conversion kept from the wrong
  // step would show as a wrong g or zr_user_id.
  const Step steps[] = {{globalsA, snapshotA, "a", "ua"}, {globalsA, snapshotA, "a", "ua"},
                        {globalsB, snapshotA, "b", "ua"}, {globalsA, snapshotB, "a", "ub"},
                        {nullptr, nullptr, std::nullopt, ""}, {globalsB, snapshotB, "b", "ub"}};
  for (const Step& step : steps) {
    auto task = Post(u"zr_custom_evt", &channel_);
    task->customParams = step.globals;
    task->state = step.state;
    RunReportTask(std::move(task));
  }
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), std::size(steps));
  for (size_t i = 0; i < reports.size(); ++i) {
    const Pairs& pairs = reports[i].params;
    SCOPED_TRACE(i);
    EXPECT_THAT(pairs, Contains(Pair("zr_user_id", steps[i].userId)));
    const auto has = [&pairs](const std::string& key) {
      return std::any_of(pairs.begin(), pairs.end(),
                         [&key](const auto& pair) { return pair.first == key; });
    };
    // Contains cannot show that a key is missing. The fifth step has no globals, so g must be
    // absent there rather than left over from the fourth.
    EXPECT_EQ(has("g"), steps[i].g.has_value());
    if (steps[i].g) {
      EXPECT_THAT(pairs, Contains(Pair("g", *steps[i].g)));
    }
    // This compares pointers, which is true for the third and sixth steps. Elsewhere only_b would
    // be a leftover from globalsB.
    EXPECT_EQ(has("only_b"), steps[i].globals == globalsB);
  }
}

// Each string holds half of a surrogate pair, which has no valid UTF-8 form. Each lone unit must
// become U+FFFD, the bytes EF BF BD, in names, keys and values alike.
TEST_F(ReportTaskTest, InvalidUtf16BecomesReplacementCharacters) {
  SetSwitch(u"1");
  auto task = Post(u"zr_\xDC00", &channel_);
  task->customParams = std::make_shared<const CustomParams>(CustomParams{{u"k\xD800", u"v\xDFFF"}});
  RunReportTask(std::move(task));
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0].params, Contains(Pair("k\xEF\xBF\xBD", "v\xEF\xBF\xBD")));
  ASSERT_EQ(transport_.Sends().size(), 1u);
  EXPECT_EQ(transport_.Sends()[0].message.rfind("eventcode=zr_\xEF\xBF\xBD&", 0), 0u);
}

TEST_F(ReportTaskTest, AbsentNameAndMebibyteValueAreDelivered) {
  auto task = Post(std::nullopt, &channel_);
  // 1 << 20 is 1,048,576 characters, and the value must arrive whole.
  task->customParams =
      std::make_shared<const CustomParams>(CustomParams{{u"big", std::u16string(1 << 20, u'x')}});
  RunReportTask(std::move(task));
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), 1u);
  // An absent name must reach the channel as absent, not as an empty string.
  EXPECT_EQ(reports[0].deliveredName, std::nullopt);
  EXPECT_THAT(reports[0].params, Contains(Pair("big", std::string(1 << 20, 'x'))));
}

TEST_F(ReportTaskTest, NullTaskIsIgnored) {
  RunReportTask(nullptr);
  EXPECT_THAT(clock_.Sleeps(), IsEmpty());
}

TEST_F(ReportTaskTest, RunsOnTheWorkerAsAMoveOnlyTask) {
  ThreadPool pool;
  pool.start();
  for (const char16_t* name : {u"zr_vst", u"zr_pgin"}) {
    // The captured unique_ptr makes the lambda move-only, and mutable lets it give the task away.
    // The capture is evaluated here, so Post still runs on the test's thread in loop order.
    pool.addTask([task = Post(name, &channel_)]() mutable { RunReportTask(std::move(task)); });
  }
  // The worker fills the channel and the sleep list, so the pool must be idle before they are
  // checked.
  pool.waitIdle(60000);
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), 2u);
  // The paused zr_vst still comes first; the undelayed zr_pgin does not overtake it.
  EXPECT_EQ(reports[0].deliveredName, u"zr_vst");
  EXPECT_THAT(clock_.Sleeps(), ElementsAre(1500u));
}

}  // namespace
