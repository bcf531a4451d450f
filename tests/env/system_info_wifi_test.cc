// The wireless collector against FakeSystemInfo: connected networks only,
// every access point, strongest first, at most fifteen, and the failure rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "env/env_fixture.h"
#include "env/system_info.h"

namespace {

using platform::BssEntry;
using platform::FakeWireless;
using platform::WirelessNetwork;

// The addresses differ in their last byte alone, so that byte is enough to tell access points
// apart in the expected lists.
BssEntry Bss(uint8_t last, uint32_t quality) {
  return BssEntry{{0xAA, 0xBB, 0xCC, 0x0D, 0x0E, last}, quality};
}

// The text is 17 characters and its terminator, hence the 18; the terminator is left out of the
// result. Digits are lower case and padded, so Mac(10) ends in 0a.
std::u16string Mac(uint8_t last) {
  char text[18];
  std::snprintf(text, sizeof text, "aa:bb:cc:0d:0e:%02x", last);
  return std::u16string(text, text + 17);
}

WirelessNetwork Network(const char* profile, const char* ssid, bool connected) {
  WirelessNetwork network;
  network.profileName = std::u16string(profile, profile + std::char_traits<char>::length(profile));
  network.ssid = ssid;
  // Bit 0x2 is set either way, so a collector that took any non-zero flags for a connection would
  // fail these tests.
  network.flags = connected ? WirelessNetwork::kConnected | 0x2 : 0x2;
  return network;
}

class WifiTest : public env_test::EnvTest {
 protected:
  // The new interface has no networks or access points yet. The reference is to the last entry;
  // tests with two interfaces finish filling the first before adding the second, so they do not
  // rely on push_back leaving earlier entries in place.
  FakeWireless::Interface& AddInterface(const char* id) {
    info.wireless.interfaces.push_back(FakeWireless::Interface{id, false, {}, {}});
    return info.wireless.interfaces.back();
  }
};

// The access points of "cafe" are left out despite their quality of 100, since that network is not
// connected. The name in the result is the profile's, "Home", while the access points are looked
// up by the SSID, "home".
TEST_F(WifiTest, ConnectedNetworkAndAllItsAccessPointsStrongestFirst) {
  auto& wlan = AddInterface("wlan0");
  wlan.networks = {Network("Cafe", "cafe", false), Network("Home", "home", true)};
  wlan.bssBySsid["home"] = {Bss(1, 40), Bss(2, 90), Bss(3, 65)};
  wlan.bssBySsid["cafe"] = {Bss(9, 100)};
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", Mac(2) + u";" + Mac(3) + u";" + Mac(1)));
  EXPECT_EQ(info.wireless.closes, 1);
}

TEST_F(WifiTest, TwentyAccessPointsGiveTheFifteenStrongest) {
  auto& wlan = AddInterface("wlan0");
  wlan.networks = {Network("Office", "office", true)};
  // The weakest come first, with qualities 0 to 95, so a collector that cut the list before
  // sorting it would keep the wrong fifteen.
  for (uint8_t i = 0; i < 20; ++i) wlan.bssBySsid["office"].push_back(Bss(i, 5u * i));
  const std::u16string list = env::GetWifiInfo().second;
  std::u16string expected;
  // Numbers 19 down to 5 are fifteen addresses, and so fourteen separators.
  for (int i = 19; i >= 5; --i) expected += (i == 19 ? u"" : u";") + Mac(static_cast<uint8_t>(i));
  EXPECT_EQ(list, expected);
  EXPECT_EQ(std::count(list.begin(), list.end(), u';'), 14);
}

// Sorting happens across interfaces: the 50 of the second lands between the 70 and the 30 of the
// first. Only one name fits in the result, so the later interface's replaces the earlier one.
TEST_F(WifiTest, TwoInterfacesMergeTheirAccessPointsAndTheLastNameWins) {
  auto& first = AddInterface("wlan0");
  first.networks = {Network("First", "a", true)};
  first.bssBySsid["a"] = {Bss(1, 30), Bss(2, 70)};
  auto& second = AddInterface("wlan1");
  second.networks = {Network("Second", "b", true)};
  second.bssBySsid["b"] = {Bss(3, 50)};
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Second", Mac(2) + u";" + Mac(3) + u";" + Mac(1)));
}

// Each row breaks one thing in a setup that otherwise gives a full answer. Losing the access
// points alone still leaves the name; the other failures empty both values.
TEST_F(WifiTest, FailureRowsGiveEmptyValues) {
  struct Row {
    const char* name;
    void (*setUp)(platform::FakeSystemInfo&);
    env::WifiPair expected;
  };
  const Row rows[] = {
      {"library missing", [](auto& i) { i.wireless.libraryMissing = true; }, {}},
      {"open fails", [](auto& i) { i.wireless.openFails = true; }, {}},
      {"enumeration fails", [](auto& i) { i.wireless.enumFails = true; }, {}},
      {"network list fails", [](auto& i) { i.wireless.interfaces[0].listFails = true; }, {}},
      {"no connected network",
       [](auto& i) { i.wireless.interfaces[0].networks[0].flags = 0; }, {}},
      {"BSS list fails", [](auto& i) { i.wireless.interfaces[0].bssBySsid.clear(); },
       {u"Home", u""}},
      {"no interface", [](auto& i) { i.wireless.interfaces.clear(); }, {}},
  };
  for (const Row& row : rows) {
    env::ResetEnvStateForTesting();
    // A fresh fake also sets the open and close counts back to zero, which the check at the end of
    // the loop needs.
    info.wireless = FakeWireless();
    auto& wlan = AddInterface("wlan0");
    wlan.networks = {Network("Home", "home", true)};
    wlan.bssBySsid["home"] = {Bss(1, 50)};
    // The row's change comes last because several rows edit the interface and network added just
    // above.
    row.setUp(info);
    EXPECT_EQ(env::GetWifiInfo(), row.expected) << row.name;
    // A failed open is counted among the opens but yields no client to close, hence the extra one.
    EXPECT_EQ(info.wireless.opens, info.wireless.closes + (info.wireless.openFails ? 1 : 0))
        << row.name << ": every opened client is closed";
  }
}

// Releases 5.0, 5.1 and 5.2 have codes 2, 3 and 4. The check comes before the library is loaded,
// so the load count stays 0 although a connected network is waiting.
TEST_F(WifiTest, NtReleasesBeforeCodeFiveNeverTouchTheService) {
  AddInterface("wlan0").networks = {Network("Home", "home", true)};
  for (uint32_t minor : {0u, 1u, 2u}) {
    env::ResetEnvStateForTesting();
    info.osVersion = platform::OsVersion{5, minor, 2600, platform::kPlatformIdNt, 1};
    info.kernelNumbers = platform::KernelVersionNumbers{5, minor, 2600};
    EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  }
  EXPECT_EQ(info.wireless.loads, 0);
}

// The POSIX family has code 1, which is below five as well, yet its service is asked: the limit
// holds for NT releases only.
TEST_F(WifiTest, OtherPlatformFamiliesAskTheirService) {
  AddInterface("wlan0").networks = {Network("Home", "home", true)};
  info.osVersion = platform::OsVersion{6, 18, 44, platform::kPlatformIdPosix, 1};
  info.kernelNumbers = platform::KernelVersionNumbers{6, 18, 44};
  EXPECT_EQ(env::GetWifiInfo().first, u"Home");
  EXPECT_EQ(env::GetOsCode(), 1);
}

// A failed load is remembered like a successful one, so the second call does not try again.
TEST_F(WifiTest, LibraryIsLoadedOncePerProcessEvenWhenMissing) {
  info.wireless.libraryMissing = true;
  env::GetWifiInfo();
  env::GetWifiInfo();
  EXPECT_EQ(info.wireless.loads, 1);
}

// An empty pair is not kept, so each of the first two calls opens the service. The third finds the
// network and keeps it: the later profile name is not seen, and the count stays at 3.
TEST_F(WifiTest, EmptyResultIsQueriedAgainAndNonEmptyKept) {
  auto& wlan = AddInterface("wlan0");
  wlan.networks = {Network("Home", "home", false)};
  wlan.bssBySsid["home"] = {Bss(1, 50)};
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  EXPECT_EQ(info.wireless.opens, 2);
  info.wireless.interfaces[0].networks[0].flags = WirelessNetwork::kConnected;
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", Mac(1)));
  info.wireless.interfaces[0].networks[0].profileName = u"Other";
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", Mac(1)));
  EXPECT_EQ(info.wireless.opens, 3);
}

// A service that names its answers is asked again only for a new one; the
// result is what asking would have given.
TEST_F(WifiTest, AnEmptyResultIsAskedAgainOnlyForANewAnswer) {
  auto& wlan = AddInterface("wlan0");
  wlan.networks = {Network("Home", "home", false)};
  wlan.bssBySsid["home"] = {Bss(1, 50)};
  // A non-zero number names the current answer. While it stays at 7 the second call opens nothing;
  // a test that changes the networks must change the number too, as the step to 8 does below.
  info.wireless.answerNumber = 7;
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  EXPECT_EQ(info.wireless.opens, 1);
  info.wireless.interfaces[0].networks[0].flags = WirelessNetwork::kConnected;
  info.wireless.answerNumber = 8;
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", Mac(1)));
  EXPECT_EQ(info.wireless.opens, 2);
}

// Zero means the answer has no name, so nothing can show that it is unchanged, and each empty
// result leads to another open.
TEST_F(WifiTest, AServiceThatCannotNameItsAnswersIsAskedEveryTime) {
  AddInterface("wlan0");
  info.wireless.answerNumber = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(env::GetWifiInfo(), env::WifiPair());
  EXPECT_EQ(info.wireless.opens, 3);
}

// A name without access points already counts as a result and is kept, so the access point that
// turns up later is not reported.
TEST_F(WifiTest, PairWithOnlyAProfileNameIsNeverQueriedAgain) {
  auto& wlan = AddInterface("wlan0");
  wlan.networks = {Network("Home", "home", true)};
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", u""));
  wlan.bssBySsid["home"] = {Bss(1, 50)};
  EXPECT_EQ(env::GetWifiInfo(), env::WifiPair(u"Home", u""));
  EXPECT_EQ(info.wireless.opens, 1);
}

}  // namespace
