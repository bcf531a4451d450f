// App in/out, visits and activation from windows shown and hidden: event
// order, what each event carries, the visit interval, several main windows,
// and hosts that give no lists, no names or a read-only settings file.
#include "tracking/app_lifecycle_test_support.h"

namespace app_lifecycle_test {
namespace {

using Names = std::vector<std::string>;

// The origin visit comes first and carries no window name; the three events after it name the
// window. Showing the first main window also stores the install flag and asks for one rescan.
TEST_F(AppLifecycleTest, FirstMainWindowYieldsVisitsActivationAndAppInInOrder) {
  Show("main");
  ASSERT_EQ(poster_.Names(), (Names{"zr_origin_vst", "zr_vst", "zr_act", "zr_appin"}));
  EXPECT_EQ(poster_.events[0].info.windowName, u"");
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(poster_.events[i].info.windowName, u"main") << i;
  EXPECT_EQ(Setting(u"ZrInstall", u"Flag"), u"1");
  EXPECT_EQ(rescans_, 1);
}

TEST_F(AppLifecycleTest, InstalledBeforeMeansNoActivation) {
  SetSetting(u"ZrInstall", u"Flag", u"1");
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
}

// The session id is made only at app-in, the fourth event, so the origin visit and the activation
// before it still carry an empty one. It begins with the 13 digits of the current time in
// milliseconds. A return after app-out makes a new id and sets the warm start stamp, which was
// empty until then.
TEST_F(AppLifecycleTest, SessionIdIsNewAtAppInAndCarriedFromThere) {
  Show("main");
  EXPECT_EQ(poster_.events[0].sessionId, u"");
  EXPECT_EQ(poster_.events[2].sessionId, u"");
  const std::u16string first = poster_.events[3].sessionId;
  EXPECT_EQ(first.substr(0, 13), NowText());
  EXPECT_EQ(lifecycle_.sessionId(), first);
  EXPECT_EQ(lifecycle_.coldStartStamp(), NowText());
  EXPECT_EQ(lifecycle_.warmStartStamp(), u"");

  clock_.Advance(kMinute);
  Hide("main");
  clock_.Advance(kMinute);
  Show("main");
  EXPECT_NE(lifecycle_.sessionId(), first);
  EXPECT_EQ(lifecycle_.warmStartStamp(), NowText());
  EXPECT_EQ(lifecycle_.coldStartStamp().size(), 13u);
}

TEST_F(AppLifecycleTest, HideReportsAppOutWithStayTime) {
  Show("main");
  Take();
  clock_.Advance(5 * kMinute);
  Hide("main");
  ASSERT_EQ(poster_.Names(), (Names{"zr_appout"}));
  EXPECT_EQ(poster_.events[0].info.windowName, u"main");
  EXPECT_EQ(poster_.events[0].info.appStayMs, 5 * kMinute);
  // One rescan for the show and one for the hide.
  EXPECT_EQ(rescans_, 2);
}

TEST_F(AppLifecycleTest, ReshowWithinIntervalIsAppInWithoutVisits) {
  Show("main");
  clock_.Advance(kMinute);
  Hide("main");
  Take();
  clock_.Advance(10 * kMinute);
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_appin"}));
}

TEST_F(AppLifecycleTest, ReshowAfterIntervalVisitsAgain) {
  Show("main");
  clock_.Advance(kMinute);
  Hide("main");
  ASSERT_EQ(poster_.events.back().info.appStayMs, kMinute);
  Take();
  clock_.Advance(16 * kMinute);
  Show("main");
  ASSERT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
}

// The second hide comes 14 minutes after the first and restarts the interval. At the next show 16
// minutes have passed since the first hide but only 2 since the last, so there are no visits.
TEST_F(AppLifecycleTest, IntervalCountsFromLastHideEvenOfHiddenWindow) {
  Show("main");
  clock_.Advance(kMinute);
  Hide("main");
  clock_.Advance(14 * kMinute);
  Hide("main");  // not shown: only the two time maps move
  Take();
  clock_.Advance(2 * kMinute);
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_appin"}));
  // The first show, the real hide and the last show; hiding a window that was not shown asks for
  // no rescan.
  EXPECT_EQ(rescans_, 3);
}

// Thirty minutes exceed the interval, but a window still counted as shown gives no events however
// long ago it appeared.
TEST_F(AppLifecycleTest, ShownAgainWithoutHideYieldsNothing) {
  Show("main");
  Take();
  clock_.Advance(30 * kMinute);
  Show("main");
  EXPECT_EQ(Take(), Names{});
  EXPECT_EQ(rescans_, 1);
}

// The second window brings its own visits but no app-in, because the app is already in. Session id
// and cold start stamp stay; only the warm start stamp moves.
TEST_F(AppLifecycleTest, SecondMainWindowVisitsButSharesTheSession) {
  Show("main");
  const std::u16string cold = lifecycle_.coldStartStamp();
  const std::u16string session = lifecycle_.sessionId();
  Take();
  clock_.Advance(kMinute);
  Show("player");
  ASSERT_EQ(poster_.Names(), (Names{"zr_origin_vst", "zr_vst"}));
  EXPECT_EQ(poster_.events[1].info.windowName, u"player");
  EXPECT_EQ(lifecycle_.sessionId(), session);
  EXPECT_EQ(lifecycle_.coldStartStamp(), cold);
  EXPECT_EQ(lifecycle_.warmStartStamp(), NowText());
  Take();

  clock_.Advance(kMinute);
  // The player is still shown, so the app is not out yet.
  Hide("main");
  EXPECT_EQ(Take(), Names{});
  clock_.Advance(3 * kMinute);
  Hide("player");
  ASSERT_EQ(poster_.Names(), (Names{"zr_appout"}));
  EXPECT_EQ(poster_.events[0].info.windowName, u"player");
  // The stay runs from app-in, when main was shown: 1 + 1 + 3 minutes. Counted from the player's
  // own show it would be 4.
  EXPECT_EQ(poster_.events[0].info.appStayMs, 5 * kMinute);
}

// Windows are told apart by name, not by object: showing the second adds nothing, and hiding it
// ends the app's stay although the first was never hidden.
TEST_F(AppLifecycleTest, WindowsWithOneNameCountAsOne) {
  auto first = fakehost::FakeElement::Make("main");
  auto second = fakehost::FakeElement::Make("main");
  lifecycle_.OnWindowShown(first.get());
  Take();
  lifecycle_.OnWindowShown(second.get());
  EXPECT_EQ(Take(), Names{});
  lifecycle_.OnWindowHidden(second.get());
  EXPECT_EQ(Take(), (Names{"zr_appout"}));
}

// This window is on both lists. Being excluded suppresses only zr_vst; as a main window it still
// brings the app in.
TEST_F(AppLifecycleTest, ExcludedMainWindowHasOriginVisitButNoVisit) {
  SetSetting(u"ZrInstall", u"Flag", u"1");
  Show("login");
  ASSERT_EQ(poster_.Names(), (Names{"zr_origin_vst", "zr_appin"}));
}

// The excluded window posts no activation but still sets the install flag, so the main window
// after it finds the app already installed.
TEST_F(AppLifecycleTest, ExcludedFirstWindowUsesUpTheActivation) {
  Show("splash");
  EXPECT_EQ(Take(), Names{});
  EXPECT_EQ(Setting(u"ZrInstall", u"Flag"), u"1");
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));

  // The next process of the same installation does not activate either.
  RecordingPoster poster;
  // Fresh process state with the same providers and settings file: only the stored flag carries
  // over.
  tracking::ProcessState nextProcess;
  AppLifecycle next(poster, providers_, nextProcess, [] {});
  auto window = fakehost::FakeElement::Make("main");
  next.OnWindowShown(window.get());
  EXPECT_EQ(poster.Names(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
}

// This window is on neither list. Activation needs only a name that is not excluded, while visits
// and app-in need a main window.
TEST_F(AppLifecycleTest, AnyNamedWindowCanActivate) {
  Show("about");
  ASSERT_EQ(poster_.Names(), (Names{"zr_act"}));
  EXPECT_EQ(poster_.events[0].info.windowName, u"about");
  EXPECT_EQ(rescans_, 1);
  Take();
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
}

// The flag cannot be stored, yet main does not activate a second time. The single read shows that
// the process remembers its answer and does not ask the file again.
TEST_F(AppLifecycleTest, UnwritableSettingsActivateOncePerProcess) {
  profile_.SetWritesFail(true);
  Show("about");
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_act", "zr_origin_vst", "zr_vst", "zr_appin"}));
  EXPECT_EQ(Setting(u"ZrInstall", u"Flag"), std::nullopt);
  EXPECT_EQ(profile_.Reads(u"ZrInstall", u"Flag"), 1);
}

// Without a main list no window brings the app in, so there is no session or start stamp. Without
// an excluded list nothing is excluded, so activation still happens.
TEST_F(AppLifecycleTest, NullProvidersMeanNoMainAndNoExcludedWindows) {
  providers_.mainWindowListProvider = nullptr;
  providers_.excludedWindowListProvider = nullptr;
  Show("main");
  EXPECT_EQ(Take(), (Names{"zr_act"}));
  Hide("main");
  EXPECT_EQ(Take(), Names{});
  EXPECT_EQ(lifecycle_.sessionId(), u"");
  EXPECT_EQ(lifecycle_.coldStartStamp(), u"");
}

// The window is first shown while there is no main list, then again with one that names it. The
// new list takes effect at once, and more than three calls for one hide and one show mean that the
// list is not cached between tests.
TEST_F(AppLifecycleTest, ProvidersAreReadAnewAtEveryTest) {
  fakehost::FakeStringProvider later(std::string(";late;"));
  providers_.mainWindowListProvider = nullptr;
  Show("late");
  Take();
  providers_.mainWindowListProvider = &later;
  Hide("late");
  Show("late");
  EXPECT_EQ(Take(), (Names{"zr_origin_vst", "zr_vst", "zr_appin"}));
  EXPECT_GT(later.Calls(), 3);
}

TEST_F(AppLifecycleTest, ObjectsWithoutNameOrElementAreIgnored) {
  auto refusing = fakehost::FakeElement::Make("main");
  refusing->RefuseHostElement(true);
  auto unnamed = fakehost::FakeElement::Make("");
  auto absent = fakehost::FakeElement::Make("main");
  absent->WithName(std::nullopt);
  auto failing = fakehost::FakeElement::Make("main");
  failing->FailGetters(true);
  // In order: a null object, one that refuses its host element, one with an empty name, one
  // without a name and one whose getters fail.
  for (IUnknown* object : std::vector<IUnknown*>{nullptr, refusing.get(), unnamed.get(),
                                                 absent.get(), failing.get()}) {
    lifecycle_.OnWindowShown(object);
    lifecycle_.OnWindowHidden(object);
  }
  EXPECT_EQ(Take(), Names{});
  EXPECT_EQ(rescans_, 0);
  // Such objects are dropped before the main list is even asked for.
  EXPECT_EQ(mainList_.Calls(), 0);
  // Only the test's own reference is left, so whatever was taken on the way to the failure has
  // been released.
  EXPECT_EQ(refusing->RefCount(), 1u);
  EXPECT_EQ(failing->RefCount(), 1u);
}

TEST_F(AppLifecycleTest, HidingAWindowThatIsNotMainDoesNothing) {
  Show("about");
  Take();
  Hide("about");
  Hide("never-shown");
  EXPECT_EQ(Take(), Names{});
  // The one rescan belongs to the activation by the first show; neither hide adds another.
  EXPECT_EQ(rescans_, 1);
}

struct ListCase {
  const char* label;
  std::string list;
  std::string window;
  bool main;
};

class MainWindowListTest : public AppLifecycleTest,
                           public ::testing::WithParamInterface<ListCase> {};

TEST_P(MainWindowListTest, OnlyNamesBetweenSeparatorsAreMain) {
  // With the flag set, a window that is not main yields nothing at all, not even zr_act.
  SetSetting(u"ZrInstall", u"Flag", u"1");
  mainList_.Set(GetParam().list);
  Show(GetParam().window);
  const Names expected =
      GetParam().main ? Names{"zr_origin_vst", "zr_vst", "zr_appin"} : Names{};
  EXPECT_EQ(Take(), expected);
}

// A name is main only where the list contains it with a separator on both sides. So "a;b;" holds
// ";b;" but not ";a;", a bare list matches only its middle names, and ";mainframe;" does not match
// main.
INSTANTIATE_TEST_SUITE_P(
    Forms, MainWindowListTest,
    ::testing::Values(ListCase{"OuterFirst", ";main;player;", "main", true},
                      ListCase{"OuterLast", ";main;player;", "player", true},
                      ListCase{"BareFirst", "main;player", "main", false},
                      ListCase{"BareLast", "main;player", "player", false},
                      ListCase{"BareMiddle", "main;mid;player", "mid", true},
                      ListCase{"TrailingOnlyFirst", "a;b;", "a", false},
                      ListCase{"TrailingOnlyLast", "a;b;", "b", true},
                      ListCase{"Prefix", ";mainframe;", "main", false},
                      ListCase{"Empty", "", "main", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace app_lifecycle_test
