// The Windows system information: the real calls under this system (Wine
// reports its prefix's Windows version), and the wireless walk against a
// substitute of the wireless service's functions.
#include <windows.h>
#include <wlanapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/system_info.h"
#include "platform/win32/wlan.h"

namespace platform {
namespace {

TEST(Win32SystemInfo, VersionNumbersFromNtdll) {
  SystemInfo& info = GetSystemInfo();
  const std::optional<OsVersion> version = info.GetOsVersion();
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->platformId, kPlatformIdNt);
  EXPECT_GE(version->major, 5u);
  const std::optional<KernelVersionNumbers> kernel = info.GetKernelVersionNumbers();
  ASSERT_TRUE(kernel.has_value());
  EXPECT_EQ(kernel->major, version->major);
  EXPECT_EQ(kernel->minor, version->minor);
  // Only the low 16 bits have to agree, so flag bits above them in either number do not matter:
  // 0xF0004A61 and 19041 (0x4A61) count as the same build.
  EXPECT_EQ(kernel->build & 0xFFFF, version->build & 0xFFFF);
}

TEST(Win32SystemInfo, ArchitectureAndSystemDirectory) {
  SystemInfo& info = GetSystemInfo();
  // Holds on an x64 system only; on another architecture this expectation fails rather than skips.
  EXPECT_EQ(info.GetNativeArchitecture(), std::optional<uint16_t>(PROCESSOR_ARCHITECTURE_AMD64));
  const std::u16string system = info.SystemDirectory();
  ASSERT_GT(system.size(), 3u);
  EXPECT_EQ(system.substr(1, 2), u":\\");
}

TEST(Win32SystemInfo, FileVersionOfASystemDllAndOfAFileWithoutOne) {
  SystemInfo& info = GetSystemInfo();
  const std::optional<FileVersionWords> kernel = info.GetFileVersion(info.SystemDirectory() + u"\\kernel32.dll");
  ASSERT_TRUE(kernel.has_value());
  EXPECT_NE(kernel->mostSignificant, 0u);
  EXPECT_FALSE(info.GetFileVersion(u"").has_value());
  EXPECT_FALSE(info.GetFileVersion(info.SystemDirectory() + u"\\no-such-file.dll").has_value());
}

// Wine's GDI answers from the X display (Xvfb in the test script); with
// none, both sizes are zero together.
TEST(Win32SystemInfo, ScreenValuesFromTheDisplay) {
  SystemInfo& info = GetSystemInfo();
  const ScreenSize size = info.GetScreenSize();
  // Compares two truth values: both sizes are positive or neither is. It comes before the DISPLAY
  // check, so it is tested without a display too.
  EXPECT_EQ(size.width > 0, size.height > 0);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  EXPECT_GT(size.width, 0);
  EXPECT_GT(info.GetLogicalDpiY(), 0);
}

TEST(Win32SystemInfo, RealWirelessServiceHasNoNetworksHere) {
  std::unique_ptr<WirelessService> service = GetSystemInfo().LoadWirelessService();
  // A missing library shows up as a skipped test, while a service that cannot be opened or listed
  // lets the test pass quietly through the returns below.
  if (!service) GTEST_SKIP() << "this system has no wireless service library";
  std::unique_ptr<WirelessClient> client = service->Open();
  if (!client) return;
  const auto interfaces = client->EnumInterfaces();
  if (!interfaces) return;
  for (const WirelessInterface& wireless : *interfaces) {
    const auto networks = client->AvailableNetworks(wireless);
    // No answer and an empty list are both accepted. A machine with a wireless network in range
    // would fail here.
    EXPECT_TRUE(!networks || networks->empty());
  }
}

// The substitute service: two interfaces, the second with one connected
// network seen by two access points. Every list it hands out is counted
// back through WlanFreeMemory.
struct FakeWlan {
  // The functions are handed over as plain pointers with no object behind them, so their state is
  // static and shared by all tests. WlanWalkTest resets it before each one, except openVersion,
  // which Open overwrites.
  static inline int openHandles = 0;
  static inline int liveLists = 0;
  static inline DWORD openVersion = 0;
  static inline std::vector<std::string> bssQueries;
  static inline DWORD failEnum = ERROR_SUCCESS;

  // Data1 alone tells the interfaces apart; Available and Bss read it back to see which one is
  // asked about.
  static GUID Guid(uint8_t n) {
    GUID guid{};
    guid.Data1 = n;
    return guid;
  }
  // Zeroed memory, so a field that a function below does not set reads as 0 or an empty string.
  // The block must go back through Free, which lowers the count again.
  template <typename T>
  static T* Allocate(size_t bytes) {
    ++liveLists;
    return static_cast<T*>(calloc(1, bytes));
  }

  // Takes any version and records it for the test. The handle is a made-up value that nothing here
  // dereferences; only the number of opens and closes matters.
  static DWORD WINAPI Open(DWORD version, PVOID, PDWORD negotiated, PHANDLE handle) {
    openVersion = version;
    *negotiated = version;
    *handle = reinterpret_cast<HANDLE>(0x1234);
    ++openHandles;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Close(HANDLE, PVOID) {
    --openHandles;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Enum(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST* out) {
    // A failure returns before anything is allocated and leaves *out untouched, so the caller has
    // no list to free.
    if (failEnum != ERROR_SUCCESS) return failEnum;
    // The list type already holds one array element, so one more element's size makes room for the
    // two entries. The network and access point lists below are sized the same way.
    auto* list = Allocate<WLAN_INTERFACE_INFO_LIST>(sizeof(WLAN_INTERFACE_INFO_LIST) + sizeof(WLAN_INTERFACE_INFO));
    list->dwNumberOfItems = 2;
    list->InterfaceInfo[0].InterfaceGuid = Guid(1);
    list->InterfaceInfo[1].InterfaceGuid = Guid(2);
    *out = list;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Available(HANDLE, const GUID* guid, DWORD flags, PVOID, PWLAN_AVAILABLE_NETWORK_LIST* out) {
    // Interface 1 refuses, which gives the walk an interface without an answer. Nonzero flags are
    // refused too, so the caller has to ask with 0 to get the list of interface 2.
    if (flags != 0 || guid->Data1 == 1) return ERROR_NOT_READY;
    auto* list = Allocate<WLAN_AVAILABLE_NETWORK_LIST>(sizeof(WLAN_AVAILABLE_NETWORK_LIST) +
                                                       sizeof(WLAN_AVAILABLE_NETWORK));
    list->dwNumberOfItems = 2;
    WLAN_AVAILABLE_NETWORK& open = list->Network[0];
    wcscpy(open.strProfileName, L"Caf\u00e9");
    // An SSID is counted bytes with no terminator, so the length is what ends it.
    open.dot11Ssid.uSSIDLength = 4;
    std::memcpy(open.dot11Ssid.ucSSID, "cafe", 4);
    open.dot11BssType = dot11_BSS_type_infrastructure;
    open.bSecurityEnabled = TRUE;
    open.dwFlags = WirelessNetwork::kConnected;
    WLAN_AVAILABLE_NETWORK& other = list->Network[1];
    other.dot11Ssid.uSSIDLength = 200;  // a hostile length is cut to the field
    *out = list;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Bss(HANDLE, const GUID* guid, const PDOT11_SSID ssid, DOT11_BSS_TYPE type, BOOL secure, PVOID,
                          PWLAN_BSS_LIST* out) {
    // Records the query as interface:ssid:type:secure. For the connected network that is
    // "2:cafe:1:1", where infrastructure is type 1 and TRUE prints as 1.
    bssQueries.push_back(std::to_string(guid->Data1) + ":" +
                         std::string(reinterpret_cast<const char*>(ssid->ucSSID), ssid->uSSIDLength) + ":" +
                         std::to_string(type) + ":" + std::to_string(secure));
    auto* list = Allocate<WLAN_BSS_LIST>(sizeof(WLAN_BSS_LIST) + sizeof(WLAN_BSS_ENTRY));
    list->dwNumberOfItems = 2;
    const uint8_t first[6] = {0xaa, 0xbb, 0xcc, 0x00, 0x11, 0x22};
    std::memcpy(list->wlanBssEntries[0].dot11Bssid, first, 6);
    list->wlanBssEntries[0].uLinkQuality = 40;
    list->wlanBssEntries[1].uLinkQuality = 90;
    *out = list;
    return ERROR_SUCCESS;
  }
  // Each call counts, even one with null, so a list freed twice or never handed out does not go
  // unnoticed: the count drops below zero and TearDown reports it.
  static VOID WINAPI Free(PVOID memory) {
    --liveLists;
    free(memory);
  }

  static win32::WlanFunctions Functions() {
    return win32::WlanFunctions{&Open, &Close, &Enum, &Available, &Bss, &Free};
  }
};

// The tests never close a client themselves. Their local client is destroyed when the test body
// returns, before TearDown runs, so the zero counts there require the destructor to close the
// handle and the walk to have freed its lists.
class WlanWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeWlan::openHandles = 0;
    FakeWlan::liveLists = 0;
    FakeWlan::bssQueries.clear();
    FakeWlan::failEnum = ERROR_SUCCESS;
  }
  void TearDown() override {
    EXPECT_EQ(FakeWlan::openHandles, 0) << "every client handle is closed";
    EXPECT_EQ(FakeWlan::liveLists, 0) << "every list is freed";
  }
};

TEST_F(WlanWalkTest, ReadsInterfacesNetworksAndAccessPoints) {
  auto service = win32::MakeWlanService(FakeWlan::Functions());
  ASSERT_TRUE(service);
  auto client = service->Open();
  ASSERT_TRUE(client);
  EXPECT_EQ(FakeWlan::openVersion, 2u);
  const auto interfaces = client->EnumInterfaces();
  ASSERT_TRUE(interfaces.has_value());
  ASSERT_EQ(interfaces->size(), 2u);
  EXPECT_FALSE(client->AvailableNetworks((*interfaces)[0]).has_value());
  const auto networks = client->AvailableNetworks((*interfaces)[1]);
  ASSERT_TRUE(networks.has_value());
  ASSERT_EQ(networks->size(), 2u);
  const WirelessNetwork& connected = (*networks)[0];
  EXPECT_EQ(connected.profileName, u"Caf\u00e9");
  EXPECT_EQ(connected.ssid, "cafe");
  EXPECT_TRUE(connected.securityEnabled);
  EXPECT_EQ(connected.flags & WirelessNetwork::kConnected, WirelessNetwork::kConnected);
  // The fake reports 200 bytes, but the field holds 32, so the text must stop at 32. Those bytes
  // are all zero here, which shows that the size comes from the length and not from a terminator.
  EXPECT_EQ((*networks)[1].ssid.size(), size_t{DOT11_SSID_MAX_LENGTH});
  const auto bss = client->NetworkBssList((*interfaces)[1], connected);
  ASSERT_TRUE(bss.has_value());
  ASSERT_EQ(bss->size(), 2u);
  EXPECT_EQ((*bss)[0].bssid, (std::array<uint8_t, 6>{0xaa, 0xbb, 0xcc, 0x00, 0x11, 0x22}));
  EXPECT_EQ((*bss)[0].linkQuality, 40u);
  EXPECT_EQ((*bss)[1].linkQuality, 90u);
  // Exactly one query is expected, carrying the network's own SSID, type and security setting and
  // the second interface's GUID.
  EXPECT_EQ(FakeWlan::bssQueries, std::vector<std::string>{"2:cafe:1:1"});
}

TEST_F(WlanWalkTest, FailuresGiveNoAnswer) {
  auto service = win32::MakeWlanService(FakeWlan::Functions());
  auto client = service->Open();
  // Set after Open, so the client exists and only the listing fails.
  FakeWlan::failEnum = ERROR_SERVICE_NOT_ACTIVE;
  EXPECT_FALSE(client->EnumInterfaces().has_value());
  // Five bytes are too few for a 16-byte GUID. The fake refuses only interface 1 or nonzero flags,
  // so the missing answer has to come from the walk itself.
  EXPECT_FALSE(client->AvailableNetworks(WirelessInterface{"short"}).has_value());
}

TEST_F(WlanWalkTest, MissingFunctionMeansNoService) {
  win32::WlanFunctions functions = FakeWlan::Functions();
  // One missing function out of six is enough to get no service at all, so a caller never holds a
  // service that works only in part.
  functions.bssList = nullptr;
  EXPECT_FALSE(win32::MakeWlanService(functions));
}

}  // namespace
}  // namespace platform
