// The forwarding wrappers hand every call to their target unchanged, an
// override replaces only its own call, and an installer holds its
// substitute exactly for its scope.
#include "platform/testing/forwarding.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_files.h"
#include "platform/testing/fake_system_info.h"
#include "platform/testing/memory_profile.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"

namespace platform {
namespace {

// Wraps the fakes in forwarding classes and checks both the answers that come back and the traces
// left in the target, such as recorded sleeps, created directories and call counts. A wrapper
// built without a target uses the installed instance instead. The scoped installers are checked by
// address: the substitute is in place inside the block and gone after it.
TEST(Forwarding, ClockCallsReachTheTarget) {
  VirtualClock target(1000, 7);
  ForwardingClock clock(&target);
  clock.SleepMs(5);
  EXPECT_EQ(clock.NowMs(), 1005);
  EXPECT_EQ(clock.TickCount(), 12u);
  EXPECT_EQ(target.Sleeps(), std::vector<uint32_t>{5});
}

TEST(Forwarding, FilesCallsReachTheTarget) {
  FakeFiles target;
  target.SetExecutablePath(u"/bin/x");
  target.SetModulePath(u"/lib/y");
  target.AddReadableFile(u"/r");
  ForwardingFiles files(&target);
  // This folder is the fake's own default, as the test sets none.
  EXPECT_EQ(files.ConfigFolder(), u"/home/u/.config");
  EXPECT_TRUE(files.MakeDirectory(u"/a"));
  EXPECT_TRUE(files.IsDirectory(u"/a"));
  EXPECT_TRUE(files.CanOpenForRead(u"/r"));
  EXPECT_FALSE(files.CanOpenForRead(u"/s"));
  EXPECT_EQ(files.ExecutablePath(), u"/bin/x");
  EXPECT_EQ(files.ModulePath(), u"/lib/y");
  EXPECT_EQ(target.Created(), std::vector<std::u16string>{u"/a"});
}

// Refuses every write and forwards the reads.
class ReadOnlyProfile : public ForwardingProfile {
 public:
  using ForwardingProfile::ForwardingProfile;
  // Overriding the list form is enough to stop single writes too: WriteString on this profile ends
  // up here, which is why it fails in the test below.
  bool WriteStrings(const std::u16string&, const std::vector<Entry>&) override { return false; }
};

TEST(Forwarding, AnOverrideReplacesOnlyItsOwnCall) {
  MemoryProfile target;
  target.SetText(u"/c.ini", "[s]\nk=4\nt=text\n");
  ReadOnlyProfile profile(&target);
  EXPECT_EQ(profile.GetInt(u"/c.ini", u"s", u"k", 0), 4);
  EXPECT_EQ(profile.GetString(u"/c.ini", u"s", u"t", u"", 9), u"text");
  EXPECT_FALSE(profile.WriteString(u"/c.ini", u"s", u"k", u"5"));
  EXPECT_EQ(target.Value(u"/c.ini", u"s", u"k"), u"4");
  // The two reads are GetInt and GetString. Value looks at the target without being counted.
  EXPECT_EQ(target.Reads(), 2);
}

TEST(Forwarding, SystemInfoCallsReachTheTarget) {
  FakeSystemInfo target;
  target.screenWidth = 800;
  target.fileVersions[u"/f"] = {1, 2};
  ForwardingSystemInfo info(&target);
  // The values 10, 19045, 9 and 96 below are defaults of the fake. The test itself sets just the
  // screen width and one file version.
  EXPECT_EQ(info.GetOsVersion()->major, 10u);
  EXPECT_EQ(info.GetKernelVersionNumbers()->build, 19045u);
  EXPECT_EQ(info.GetNativeArchitecture(), 9);
  EXPECT_EQ(info.GetScreenSize().width, 800);
  EXPECT_EQ(info.GetLogicalDpiY(), 96);
  EXPECT_EQ(info.SystemDirectory(), u"/sys//dir");
  EXPECT_TRUE(info.GetFileVersion(u"/f"));
  EXPECT_FALSE(info.GetFileVersion(u"/g"));
  EXPECT_NE(info.LoadWirelessService(), nullptr);
  EXPECT_EQ(target.screenCalls, 1);
  // A lookup that finds no version is recorded as well, so /g is listed beside /f.
  EXPECT_EQ(target.fileVersionPaths, (std::vector<std::u16string>{u"/f", u"/g"}));
  EXPECT_EQ(target.wireless.loads, 1);
}

TEST(Forwarding, WithoutATargetTheInstalledInstanceIsUsed) {
  VirtualClock installed(5000, 1);
  {
    // The inner block ends the installer's life before the last check, which needs the slot to be
    // restored already.
    ScopedClock scope(installed);
    EXPECT_EQ(&GetClock(), &installed);
    ForwardingClock clock;
    EXPECT_EQ(clock.NowMs(), 5000);
  }
  EXPECT_NE(&GetClock(), &installed);
}

TEST(ScopedInstall, InstallsForItsScopeThenPutsTheSystemInstanceBack) {
  // Taken before the substitute goes in, so the last line can tell that the very same instance is
  // back. This needs the slot to be free of substitutes when the test starts.
  Profile& system = GetProfile();
  MemoryProfile substitute;
  {
    ScopedProfile scope(substitute);
    EXPECT_EQ(&GetProfile(), &substitute);
  }
  EXPECT_EQ(&GetProfile(), &system);
}

}  // namespace
}  // namespace platform
