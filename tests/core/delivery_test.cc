// Delivery of a composed event: what the host's channel sees, the exact
// inspection message, when the inspection switch is read, and hosts or
// inputs that try to break either path.
#include "core/delivery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/pipeline_state_testing.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "platform/monitor_listener.h"
#include "platform/path_rules.h"
#include "platform/testing/capturing_transport.h"
#include "platform/testing/memory_profile.h"
#include "platform/testing/scoped_config_folder.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using fakehost::Pairs;
using fakehost::ReadPairs;
using fakehost::RecordedEvent;
using fakehost::RecordingChannel;

// Installs a counting profile and a capturing transport, and starts every
// test with the inspection switch and the settings path undecided.
class DeliveryTest : public ::testing::Test {
 protected:
  // Clears the pipeline and environment state before redirecting the configuration folder. The
  // ASSERT returns early if the temporary folder could not be made.
  void SetUp() override {
    ResetPipelineStateForTesting();
    env::ResetEnvStateForTesting();
    ASSERT_FALSE(configDir_.Path().empty());
    configHome_.emplace(configDir_.Path());
  }
  // Takes the folder redirect away first, so the state cleared afterwards cannot be decided again
  // from this test's folder.
  void TearDown() override {
    configHome_.reset();
    ResetPipelineStateForTesting();
    env::ResetEnvStateForTesting();
  }

  // The inspection switch in the settings file the "cfg" provider names.
  void SetSwitch(const std::u16string& value) {
    // Stores the value in the in-memory profile. This has to happen before the first delivery of a
    // test, because the switch is read once and then kept.
    profile_.SetValue(platform::path::Normalize(configDir_.Path16() + u"/Corvena/ZrConfig/cfg.ini"), u"zr_jw_spy_tool",
                      u"switch", value);
  }
  void SwitchOn() { SetSwitch(u"1"); }
  // Always uses the "cfg" provider. Tests that need another provider or none call
  // DeliverComposedEvent themselves. The channel may be null.
  void Deliver(const std::optional<std::u16string>& name, const ParamMap& params,
               IReportChannel* channel) {
    DeliverComposedEvent(channel, name, params, &settingsName_);
  }

  // The profile and the transport each stand before their installer, so the installer is destroyed
  // while the object it refers to still exists.
  platform::MemoryProfile profile_;
  platform::ScopedProfile profileInstalled_{profile_};
  platform::CapturingTransport transport_;
  // Optional so that a derived fixture can uninstall the capturing transport early and deliver
  // through the platform's own.
  std::optional<platform::ScopedInspectionTransport> transportInstalled_{std::in_place, transport_};
  RecordingChannel channel_;
  fakehost::FakeStringProvider settingsName_{std::string("cfg")};
  platform::TempDir configDir_;
  std::optional<platform::ScopedConfigFolder> configHome_;
};

TEST_F(DeliveryTest, HostGetsNameAndPairsInByteOrderWithFlagOne) {
  // Given out of order on purpose. By byte value "Zeta" comes first, as capitals sort before
  // lowercase letters, and the name starting with 0xC3 comes last, which holds only if bytes are
  // compared as unsigned.
  const ParamMap params = {{"pgid", "home"}, {"Zeta", "1"}, {"eid", "btn1"}, {"\xC3\xA9", "e"}};
  Deliver(u"zr_clck", params, &channel_);
  const std::vector<RecordedEvent> reports = channel_.Events();
  ASSERT_EQ(reports.size(), 1u);
  const RecordedEvent& report = reports[0];
  EXPECT_EQ(report.deliveredName, u"zr_clck");
  EXPECT_EQ(report.flag, 1);
  EXPECT_THAT(report.params, ElementsAre(Pair("Zeta", "1"), Pair("eid", "btn1"),
                                        Pair("pgid", "home"), Pair("\xC3\xA9", "e")));
}

// The host can tell an absent name from an empty one, so the two must not be merged on the way to
// the channel.
TEST_F(DeliveryTest, AbsentNameIsANullStringAndEmptyNameIsEmpty) {
  Deliver(std::nullopt, {}, &channel_);
  Deliver(u"", {}, &channel_);
  ASSERT_EQ(channel_.Events().size(), 2u);
  EXPECT_EQ(channel_.Events()[0].deliveredName, std::nullopt);
  EXPECT_EQ(channel_.Events()[1].deliveredName, u"");
}

TEST_F(DeliveryTest, InspectionMessageOfTheClickExampleIsExact) {
  SwitchOn();
  Deliver(u"zr_clck", {{"eid", "btn1"}, {"pgid", "home"}}, &channel_);
  const std::vector<platform::InspectionSend> sends = transport_.Sends();
  ASSERT_EQ(sends.size(), 1u);
  const platform::InspectionSend& send = sends[0];
  // Every pair ends with an ampersand, the last one included, and the event name leads under
  // "eventcode".
  EXPECT_EQ(send.message, "eventcode=zr_clck&eid=btn1&pgid=home&");
  // The title is the class text plus a suffix. The listener fixture opens under the same two
  // strings, so a change to either has to be made in both places.
  EXPECT_EQ(send.windowClass, u"641B7E16-F084-480C-8601-36BB09E35A6C");
  EXPECT_EQ(send.windowTitle, u"641B7E16-F084-480C-8601-36BB09E35A6C_ZRMSGWND");
  EXPECT_EQ(send.dataTag, 10001u);
}

TEST_F(DeliveryTest, OnlyTheInspectionCopyEscapesValuesHoldingEqualsOrAmpersand) {
  SwitchOn();
  // One case per rule. "x&y" becomes "x%26y", and "a=b c" is escaped as a whole, blank included,
  // to "a%3Db%20c". "a b" holds neither special character and keeps its blank, and the name "k=&"
  // is not escaped at all.
  const ParamMap params = {{"amp", "x&y"}, {"eq", "a=b c"}, {"k=&", "v"}, {"space", "a b"}};
  Deliver(u"zr_vst", params, &channel_);
  EXPECT_THAT(channel_.Events()[0].params, ElementsAre(Pair("amp", "x&y"), Pair("eq", "a=b c"),
                                                       Pair("k=&", "v"), Pair("space", "a b")));
  ASSERT_EQ(transport_.Sends().size(), 1u);
  EXPECT_EQ(transport_.Sends()[0].message,
            "eventcode=zr_vst&amp=x%26y&eq=a%3Db%20c&k=&=v&space=a b&");
}

TEST_F(DeliveryTest, EmptyEventGivesNameAndAmpersandOnly) {
  SwitchOn();
  Deliver(u"zr_vst", {}, nullptr);
  Deliver(std::nullopt, {}, nullptr);
  ASSERT_EQ(transport_.Sends().size(), 2u);
  EXPECT_EQ(transport_.Sends()[0].message, "eventcode=zr_vst&");
  // The message has no form for an absent name, so it reads like an empty one.
  EXPECT_EQ(transport_.Sends()[1].message, "eventcode=&");
}

TEST_F(DeliveryTest, WithoutChannelTheInspectionCopyIsStillSent) {
  SwitchOn();
  Deliver(u"zr_pgin", {{"a", "1"}}, nullptr);
  EXPECT_EQ(transport_.Sends().size(), 1u);
}

TEST_F(DeliveryTest, SwitchAtZeroMakesNoLookup) {
  SetSwitch(u"0");
  Deliver(u"zr_pgin", {{"a", "1"}}, &channel_);
  // One read shows that the switch was consulted and found off. The host's own report does not
  // depend on it.
  EXPECT_EQ(profile_.Reads(u"zr_jw_spy_tool", u"switch"), 1);
  EXPECT_TRUE(transport_.Sends().empty());
  EXPECT_EQ(channel_.Events().size(), 1u);
}

TEST_F(DeliveryTest, MissingSwitchKeyReadsAsOff) {
  Deliver(u"zr_pgin", {}, &channel_);
  EXPECT_TRUE(transport_.Sends().empty());
}

TEST_F(DeliveryTest, WithoutSettingsPathNoFileIsReadAndNoLookupMade) {
  SwitchOn();
  // The switch is on in the profile, but neither an empty file name nor a null provider leads to a
  // path. The profile is therefore never asked, while the host still gets both events.
  fakehost::FakeStringProvider emptyName(std::string(""));
  DeliverComposedEvent(&channel_, u"zr_pgin", {}, &emptyName);
  DeliverComposedEvent(&channel_, u"zr_pgin", {}, nullptr);
  EXPECT_EQ(profile_.Reads(u"zr_jw_spy_tool", u"switch"), 0);
  EXPECT_TRUE(transport_.Sends().empty());
  EXPECT_EQ(channel_.Events().size(), 2u);
}

TEST_F(DeliveryTest, SwitchIsDecidedOncePerProcess) {
  SwitchOn();
  Deliver(u"a", {}, nullptr);
  SetSwitch(u"0");
  Deliver(u"b", {}, nullptr);
  EXPECT_EQ(profile_.Reads(u"zr_jw_spy_tool", u"switch"), 1);
  // The second copy goes out although the stored value is 0 by then: the first answer holds until
  // the state is reset.
  EXPECT_EQ(transport_.Sends().size(), 2u);
}

TEST_F(DeliveryTest, SwitchOffForTheFirstEventStaysOffWhenAPathAppearsLater) {
  SwitchOn();
  // No provider means no path, so this first event settles the switch as off. The later event has
  // a valid path, yet the read count stays 0.
  DeliverComposedEvent(nullptr, u"a", {}, nullptr);
  Deliver(u"b", {}, nullptr);
  EXPECT_EQ(profile_.Reads(u"zr_jw_spy_tool", u"switch"), 0);
  EXPECT_TRUE(transport_.Sends().empty());
}

TEST_F(DeliveryTest, InvalidUtf16NameReachesHostAsIsAndInspectionAsReplacement) {
  SwitchOn();
  // A high surrogate with no partner, which is not valid UTF-16. The escape ends at the x, as that
  // is not a hexadecimal digit. The inspection text carries U+FFFD in its place, encoded as the
  // bytes EF BF BD.
  const std::u16string name = u"zr_\xD800x";
  Deliver(name, {}, &channel_);
  EXPECT_EQ(channel_.Events()[0].deliveredName, name);
  EXPECT_EQ(transport_.Sends()[0].message, "eventcode=zr_\xEF\xBF\xBDx&");
}

TEST_F(DeliveryTest, MebibyteValueReachesHostAndInspectionWhole) {
  SwitchOn();
  // 1,048,576 bytes, compared in full on both paths, so a length limit or a cut on either one
  // would fail the test.
  const std::string big(1 << 20, 'v');
  Deliver(u"zr_imp", {{"big", big}}, &channel_);
  ASSERT_EQ(channel_.Events().size(), 1u);
  EXPECT_EQ(channel_.Events()[0].params[0].second, big);
  EXPECT_EQ(transport_.Sends()[0].message, "eventcode=zr_imp&big=" + big + "&");
}

// Hosts that read nothing, read twice, clone, or compare iterators of
// different calls: every one returns normally and the copy still goes out.
struct HostileReader {
  // Becomes part of the generated test name, so it may hold only letters and digits.
  const char* name;
  // Takes the place of the channel's normal reading of the parameters and returns the pairs it
  // chose to collect.
  std::function<Pairs(IIterable*)> read;
};

class DeliveryHostileHost : public DeliveryTest,
                            public ::testing::WithParamInterface<HostileReader> {};

// Runs the same event past each reader. The inspection text must be complete whatever the host did
// with the parameters, even if it read none.
TEST_P(DeliveryHostileHost, EventStillGoesOut) {
  SwitchOn();
  channel_.SetReader(GetParam().read);
  Deliver(u"zr_clck", {{"eid", "btn1"}, {"pgid", "home"}}, &channel_);
  EXPECT_EQ(channel_.Events().size(), 1u);
  ASSERT_EQ(transport_.Sends().size(), 1u);
  EXPECT_EQ(transport_.Sends()[0].message, "eventcode=zr_clck&eid=btn1&pgid=home&");
}

// Walking the parameters must not use them up, so two full passes have to give equal pairs.
Pairs ReadTwice(IIterable* params) {
  Pairs first = ReadPairs(params);
  Pairs second = ReadPairs(params);
  EXPECT_EQ(first, second);
  return first;
}

// Relies on the test's two parameters, eid and then pgid. Moving the clone to pgid must leave the
// original at eid, so a clone carries its own position.
Pairs CloneAndCompare(IIterable* params) {
  IIterator* it = params->Begin();
  IIterator* copy = it->Clone();
  EXPECT_FALSE(it->NotEqual(copy));
  copy->Next();
  EXPECT_TRUE(it->NotEqual(copy));
  EXPECT_STREQ(copy->Key(), "pgid");
  // An iterator from a separate Begin call still equals the first one, so comparison goes by
  // position and not by object.
  IIterator* otherBegin = params->Begin();
  EXPECT_FALSE(it->NotEqual(otherBegin));
  // Clone and Begin each hand out an iterator that the caller must release, hence one Release for
  // each of the three.
  for (IIterator* i : {it, copy, otherBegin}) i->Release();
  return {};
}

// Stepping beyond the end has to be harmless, and Key and Value must then return empty strings,
// not null, for hosts that read without checking.
Pairs WalkPastTheEnd(IIterable* params) {
  IIterator* it = params->End();
  it->Next();
  it->Next();
  EXPECT_STREQ(it->Key(), "");
  EXPECT_STREQ(it->Value(), "");
  it->Release();
  return {};
}

INSTANTIATE_TEST_SUITE_P(
    Readers, DeliveryHostileHost,
    ::testing::Values(HostileReader{"ReadsNothing", [](IIterable*) { return Pairs{}; }},
                      HostileReader{"ReadsTwice", ReadTwice},
                      HostileReader{"ClonesAndCompares", CloneAndCompare},
                      HostileReader{"WalksPastTheEnd", WalkPastTheEnd}),
    [](const ::testing::TestParamInfo<HostileReader>& info) { return info.param.name; });

TEST(PercentEncode, KeepsUnreservedBytesAndEscapesEveryOther) {
  // Letters, digits and the marks in the second case pass unchanged. Any other byte becomes a
  // percent sign and two uppercase hexadecimal digits, the percent sign included. Multi-byte
  // characters are escaped byte by byte, and the explicit length keeps the NUL in its test string.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a=b c", "a%3Db%20c"}, {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"}, {"%&+/", "%25%26%2B%2F"},
      {"\xC3\xA9", "%C3%A9"}, {std::string("\0\x7f", 2), "%00%7F"},   {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

// The copy crosses a real socket to a listener in a fresh runtime directory.
class DeliveryToListenerTest : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    // Removes the capturing transport that the base fixture installed, as it would otherwise
    // swallow the message before it reached a socket.
    transportInstalled_.reset();
    ASSERT_FALSE(runtimeDir_.Path().empty());
    // Has to be set before the listener opens, so that its socket is made in this test's
    // directory.
    runtimeHome_.emplace("XDG_RUNTIME_DIR", runtimeDir_.Path());
    ASSERT_EQ(listener_.Open(u"641B7E16-F084-480C-8601-36BB09E35A6C",
                             u"641B7E16-F084-480C-8601-36BB09E35A6C_ZRMSGWND"),
              platform::InspectionListener::OpenResult::kListening);
    SwitchOn();
  }
  void TearDown() override {
    // Closes the listener while the runtime directory variable still names its directory. The
    // variable is restored next, and the base fixture's state goes last.
    listener_.Close();
    runtimeHome_.reset();
    DeliveryTest::TearDown();
  }

  platform::InspectionListener listener_;
  // Short, so that the socket path fits a socket address.
  platform::TempDir runtimeDir_{"/tmp/thdXXXXXX"};
  // Optional because the variable can be set only after SetUp has checked that the directory
  // exists.
  std::optional<platform::ScopedEnv> runtimeHome_;
};

TEST_F(DeliveryToListenerTest, MessageArrivesByteForByte) {
  Deliver(u"zr_clck", {{"eid", "btn1"}, {"pgid", "home"}}, &channel_);
  std::string received;
  ASSERT_TRUE(listener_.Receive(&received));
  EXPECT_EQ(received, "eventcode=zr_clck&eid=btn1&pgid=home&");
}

TEST_F(DeliveryToListenerTest, ListenerThatDoesNotReadNeverBlocksDelivery) {
  int delivered = 0;
  // Nothing is received during these twenty deliveries, so a send that waited for the reader would
  // hang here.
  for (; delivered < 20; ++delivered) Deliver(u"zr_imp", {{"n", "1"}}, &channel_);
  EXPECT_EQ(channel_.Events().size(), 20u);
  std::string received;
  // Only the first waiting message is checked. How many of the twenty copies the listener gets is
  // left open, while the host must see them all.
  ASSERT_TRUE(listener_.Receive(&received));
  EXPECT_EQ(received, "eventcode=zr_imp&n=1&");
}

}  // namespace
