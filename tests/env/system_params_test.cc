// The system parameter table: its 13 keys, the providers' contract (fresh
// copies, nothing written without out-parameters or memory), constants,
// the fresh "ctime", and the keep-once-non-empty caches.
#include "env/system_params.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>

#include "env/env_fixture.h"
#include "env/system_param_providers.h"
#include "platform/bstr.h"
#include "platform/clock.h"
#include "platform/testing/scoped_install.h"
#include "platform/text.h"
#include "platform/testing/virtual_clock.h"

namespace {

using Event = std::map<std::u16string, std::u16string>;

// Walks the table the way event composition does and collects one event.
Event Compose() {
  Event event;
  for (const auto& [key, provider] : systemParamTable()) {
    platform::BstrHolder name, value;
    EXPECT_EQ(provider(name.Out(), value.Out()), S_OK) << platform::Utf16ToUtf8(key);
    EXPECT_TRUE(name.Value() && value.Value());
    EXPECT_EQ(name.ValueOrEmpty(), key) << "every provider writes its own key";
    event[name.ValueOrEmpty()] = value.ValueOrEmpty();
  }
  return event;
}

// Walks the rows the way composition reads them per event, into one event.
Event ComposeRows() {
  Event event;
  for (const SystemValueRow& row : systemValueRows()) {
    std::string value = "left from the last event";
    row.write(value);
    event[platform::Utf8ToUtf16(row.key)] = platform::Utf8ToUtf16(value);
  }
  return event;
}

class SystemParamsTest : public env_test::EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    files.AddReadableFile(files.ExecutablePath());
    files.AddReadableFile(files.ModulePath());
    info.fileVersions[files.ExecutablePath()] = {0x000B0020, 0x1BA90000};
    info.fileVersions[files.ModulePath()] = {0x00010000, 0x0000000C};
    platform::FakeWireless::Interface wlan{"wlan0", false, {}, {}};
    platform::WirelessNetwork home;
    home.profileName = u"Home";
    home.ssid = "home";
    home.flags = platform::WirelessNetwork::kConnected;
    wlan.networks = {home};
    wlan.bssBySsid["home"] = {{{0, 0x11, 0x22, 0x33, 0x44, 0x55}, 80},
                              {{0, 0x11, 0x22, 0x33, 0x44, 0x66}, 60}};
    info.wireless.interfaces = {wlan};
  }
  void TearDown() override {
    EnvTest::TearDown();
  }

  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
};

TEST_F(SystemParamsTest, EveryEventCarriesTheThirteenValues) {
  const Event expected = {
      {u"app_vr", u"11.32.7081.0"},
      {u"ctime", u"1767225600000"},
      {u"dpi", u"100"},
      {u"os", u"5"},
      {u"os_vrsn", u"10.0.19045"},
      {u"pt", u"10"},
      {u"resolution", u"1920 * 1080"},
      {u"wifi_mac", u"00:11:22:33:44:55;00:11:22:33:44:66"},
      {u"wifi_ssid", u"Home"},
      {u"zr_mac", u""},
      {u"zr_os_bit", u"2"},
      {u"zr_os_type", u"13"},
      {u"zr_sdkversion", u"1.0.0.12"},
  };
  EXPECT_EQ(Compose(), expected);
}

// What composition reads per event: the same keys in the same order with
// the values the providers copy out.
TEST_F(SystemParamsTest, ValueRowsAgreeWithTheProviders) {
  const Event provided = Compose();
  const std::vector<SystemValueRow>& rows = systemValueRows();
  ASSERT_EQ(rows.size(), systemParamTable().size());
  auto key = systemParamTable().begin();
  for (const SystemValueRow& row : rows) {
    EXPECT_EQ(row.key, platform::Utf16ToUtf8(key->first));
    std::string value = "stale";
    row.write(value);
    EXPECT_EQ(value, platform::Utf16ToUtf8(provided.at(key->first))) << row.key;
    ++key;
  }
}

TEST_F(SystemParamsTest, TableIsOrderedByCollation) {
  const SystemParamTable& table = systemParamTable();
  ASSERT_EQ(table.size(), 13u);
  for (auto it = table.begin(); std::next(it) != table.end(); ++it)
    EXPECT_LT(platform::CollateCompare(it->first, std::next(it)->first), 0);
}

TEST_F(SystemParamsTest, EventsASecondApartDifferOnlyInCtime) {
  Event first = Compose();
  clock.Advance(1000);
  info.screenWidth = 800;
  info.dpiY = 144;
  info.osVersion = platform::OsVersion{6, 1, 7601, platform::kPlatformIdNt, 1};
  info.wireless.interfaces.clear();
  Event second = Compose();
  EXPECT_EQ(second[u"ctime"], u"1767225601000");
  first.erase(u"ctime");
  second.erase(u"ctime");
  EXPECT_EQ(first, second);
}

// The providers and the rows keep and ask alike.
class SystemValuesKeptTest : public SystemParamsTest, public ::testing::WithParamInterface<Event (*)()> {
 protected:
  Event Compose() { return GetParam()(); }
};

INSTANTIATE_TEST_SUITE_P(ProvidersAndRows, SystemValuesKeptTest, ::testing::Values(&::Compose, &ComposeRows));

TEST_P(SystemValuesKeptTest, EmptyValuesAreComputedAgainAtTheNextEvent) {
  files.ClearReadableFiles();
  info.wireless.libraryMissing = true;
  Event first = Compose();
  EXPECT_EQ(first[u"app_vr"], u"");
  EXPECT_EQ(first[u"zr_sdkversion"], u"");
  EXPECT_EQ(first[u"wifi_mac"], u"");
  EXPECT_EQ(first[u"wifi_ssid"], u"");
  files.AddReadableFile(files.ExecutablePath());
  files.AddReadableFile(files.ModulePath());
  const Event second = Compose();
  EXPECT_EQ(second.at(u"app_vr"), u"11.32.7081.0");
  EXPECT_EQ(second.at(u"zr_sdkversion"), u"1.0.0.12");
  EXPECT_EQ(second.at(u"wifi_ssid"), u"") << "the wireless library is loaded once";
}

TEST_P(SystemValuesKeptTest, NoScreenIsAskedAgainUntilAScreenIsFound) {
  info.screenWidth = 0;
  info.screenHeight = 0;
  info.dpiY = 0;
  const Event first = Compose();
  EXPECT_EQ(first.at(u"resolution"), u"0 * 0");
  EXPECT_EQ(first.at(u"dpi"), u"0");
  info.screenWidth = 2560;
  info.screenHeight = 1440;
  info.dpiY = 120;
  const Event second = Compose();
  EXPECT_EQ(second.at(u"resolution"), u"2560 * 1440");
  EXPECT_EQ(second.at(u"dpi"), u"125");
  info.screenWidth = 800;
  info.dpiY = 96;
  EXPECT_EQ(Compose().at(u"resolution"), u"2560 * 1440");
  EXPECT_EQ(Compose().at(u"dpi"), u"125");
}

TEST_F(SystemParamsTest, NoWirelessAdapterLeavesBothKeysPresentAndEmpty) {
  info.wireless.interfaces.clear();
  const Event event = Compose();
  EXPECT_EQ(event.at(u"wifi_mac"), u"");
  EXPECT_EQ(event.at(u"wifi_ssid"), u"");
}

TEST_F(SystemParamsTest, MissingOutParameterWritesNothingAndAsksNothing) {
  for (const auto& [key, provider] : systemParamTable()) {
    platform::BstrHolder value;
    EXPECT_NE(provider(nullptr, value.Out()), S_OK);
    EXPECT_EQ(value.Get(), nullptr);
    platform::BstrHolder name;
    EXPECT_NE(provider(name.Out(), nullptr), S_OK);
    EXPECT_EQ(name.Get(), nullptr);
    EXPECT_NE(provider(nullptr, nullptr), S_OK);
  }
  EXPECT_EQ(info.osVersionCalls + info.screenCalls + info.dpiCalls + info.wireless.loads, 0);
  EXPECT_TRUE(files.OpenChecks().empty());
}

TEST(Provide, OutOfMemoryWritesNothing) {
  BSTR name = nullptr, value = nullptr;
  const HRESULT result = env::Provide(&name, &value, u"dpi", []() -> std::u16string {
    throw std::bad_alloc();
  });
  EXPECT_EQ(result, E_OUTOFMEMORY);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(value, nullptr);
}

TEST_F(SystemParamsTest, EachCallGivesFreshCopies) {
  const SystemParamProvider provider = systemParamTable().at(u"pt");
  platform::BstrHolder name1, value1, name2, value2;
  provider(name1.Out(), value1.Out());
  provider(name2.Out(), value2.Out());
  EXPECT_NE(name1.Get(), name2.Get());
  EXPECT_NE(value1.Get(), value2.Get());
  EXPECT_EQ(value2.ValueOrEmpty(), u"10");
}

}  // namespace
