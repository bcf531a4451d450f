// The wireless client over the service's function table: one client handle
// (client version 2) per session, interfaces by their GUID, every list the
// service hands out freed with its WlanFreeMemory.
#include "platform/win32/wlan.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/wide.h"

namespace platform::win32 {
namespace {

constexpr DWORD kClientVersion = 2;

// Frees one list the service allocated.
template <typename T>
class WlanList {
 public:
  // Keeps a reference to the table, so the table must outlive the list; WlanClient passes its own
  // member.
  explicit WlanList(const WlanFunctions& functions) : functions_(functions) {}
  WlanList(const WlanList&) = delete;
  WlanList& operator=(const WlanList&) = delete;
  ~WlanList() {
    // Stays null when the call failed before handing out a list, and then there is nothing to
    // free.
    if (list_) functions_.freeMemory(list_);
  }
  // Meant for one call per holder: a second list written here would replace the first, which would
  // then never be freed.
  T** Out() { return &list_; }
  T* Get() const { return list_; }

 private:
  const WlanFunctions& functions_;
  T* list_ = nullptr;
};

// The id is the GUID's 16 bytes as they lie in memory, not its printed form. They may include
// zeros, so the length is given explicitly. GuidFromId turns the id back.
std::string GuidBytes(const GUID& guid) {
  return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

bool GuidFromId(const WirelessInterface& wireless, GUID* guid) {
  // An id of any other length is refused, which keeps the copy below within both buffers.
  if (wireless.id.size() != sizeof(GUID)) return false;
  std::memcpy(guid, wireless.id.data(), sizeof(GUID));
  return true;
}

class WlanClient : public WirelessClient {
 public:
  WlanClient(const WlanFunctions& functions, HANDLE handle) : functions_(functions), handle_(handle) {}
  ~WlanClient() override { functions_.close(handle_, nullptr); }

  // A failed query gives nullopt, while a machine without wireless interfaces gives an empty
  // vector, so callers can tell the two apart.
  std::optional<std::vector<WirelessInterface>> EnumInterfaces() override {
    WlanList<WLAN_INTERFACE_INFO_LIST> list(functions_);
    if (functions_.enumInterfaces(handle_, nullptr, list.Out()) != ERROR_SUCCESS || !list.Get()) return std::nullopt;
    std::vector<WirelessInterface> out;
    for (DWORD i = 0; i < list.Get()->dwNumberOfItems; ++i)
      out.push_back(WirelessInterface{GuidBytes(list.Get()->InterfaceInfo[i].InterfaceGuid)});
    return out;
  }

  std::optional<std::vector<WirelessNetwork>> AvailableNetworks(const WirelessInterface& wireless) override {
    GUID guid;
    if (!GuidFromId(wireless, &guid)) return std::nullopt;
    WlanList<WLAN_AVAILABLE_NETWORK_LIST> list(functions_);
    if (functions_.availableNetworks(handle_, &guid, 0, nullptr, list.Out()) != ERROR_SUCCESS || !list.Get())
      return std::nullopt;
    std::vector<WirelessNetwork> out;
    for (DWORD i = 0; i < list.Get()->dwNumberOfItems; ++i) {
      const WLAN_AVAILABLE_NETWORK& network = list.Get()->Network[i];
      // The reported length is capped at the array's 32 bytes: 40 would be read as 32.
      const size_t ssidLength = std::min<size_t>(network.dot11Ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH);
      // The search for the NUL stops at the array's end, so a name that fills the array is still
      // read within bounds.
      const size_t nameLength = wcsnlen(network.strProfileName, WLAN_MAX_NAME_LENGTH);
      // An SSID is raw bytes that need not be text and may hold zeros, so it is copied by length.
      // Everything is copied because the list is freed on return.
      out.push_back(WirelessNetwork{FromWide(network.strProfileName, nameLength),
                                    std::string(reinterpret_cast<const char*>(network.dot11Ssid.ucSSID), ssidLength),
                                    static_cast<uint32_t>(network.dot11BssType), network.bSecurityEnabled != FALSE,
                                    network.dwFlags});
    }
    return out;
  }

  std::optional<std::vector<BssEntry>> NetworkBssList(const WirelessInterface& wireless,
                                                      const WirelessNetwork& network) override {
    GUID guid;
    // An SSID over 32 bytes is refused, not cut, since a shortened one would name another network;
    // the check also bounds the copy into ucSSID.
    if (!GuidFromId(wireless, &guid) || network.ssid.size() > DOT11_SSID_MAX_LENGTH) return std::nullopt;
    DOT11_SSID ssid{};
    ssid.uSSIDLength = static_cast<ULONG>(network.ssid.size());
    std::memcpy(ssid.ucSSID, network.ssid.data(), network.ssid.size());
    WlanList<WLAN_BSS_LIST> list(functions_);
    // The BSS type and security flag are the ones AvailableNetworks stored for this network,
    // turned back into the service's own types.
    if (functions_.bssList(handle_, &guid, &ssid, static_cast<DOT11_BSS_TYPE>(network.bssType),
                           network.securityEnabled ? TRUE : FALSE, nullptr, list.Out()) != ERROR_SUCCESS ||
        !list.Get())
      return std::nullopt;
    std::vector<BssEntry> out;
    for (DWORD i = 0; i < list.Get()->dwNumberOfItems; ++i) {
      const WLAN_BSS_ENTRY& entry = list.Get()->wlanBssEntries[i];
      BssEntry bss;
      // The destination's size sets the count, so bssid must be no longer than the six bytes of
      // dot11Bssid.
      std::memcpy(bss.bssid.data(), entry.dot11Bssid, bss.bssid.size());
      bss.linkQuality = entry.uLinkQuality;
      out.push_back(bss);
    }
    return out;
  }

 private:
  // A copy of the table, not a reference, so a client stays usable after the WlanService that
  // opened it is gone.
  const WlanFunctions functions_;
  const HANDLE handle_;
};

class WlanService : public WirelessService {
 public:
  explicit WlanService(const WlanFunctions& functions) : functions_(functions) {}
  std::unique_ptr<WirelessClient> Open() override {
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    // The call requires somewhere to put the negotiated version, but nothing here depends on it.
    // Once the handle is open, the WlanClient owns it and closes it in its destructor.
    if (functions_.open(kClientVersion, nullptr, &negotiated, &handle) != ERROR_SUCCESS || !handle) return nullptr;
    return std::make_unique<WlanClient>(functions_, handle);
  }

 private:
  const WlanFunctions functions_;
};

// F is deduced from the table field, so the field's declared type decides the cast. A missing
// export leaves the field null, for Complete to catch.
template <typename F>
void Find(HMODULE library, const char* name, F* out) {
  *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

// The table is checked once here, which is why WlanClient and WlanList call through it without
// testing for null.
std::unique_ptr<WirelessService> MakeWlanService(const WlanFunctions& functions) {
  if (!functions.Complete()) return nullptr;
  return std::make_unique<WlanService>(functions);
}

std::unique_ptr<WirelessService> LoadWlanService() {
  // The static keeps the first result, even a null one: after a failed load, later calls return
  // null without trying again. The lookups below run on each call, and each call makes a new
  // service.
  static const HMODULE library = LoadLibraryW(L"wlanapi.dll");
  if (!library) return nullptr;
  WlanFunctions functions;
  Find(library, "WlanOpenHandle", &functions.open);
  Find(library, "WlanCloseHandle", &functions.close);
  Find(library, "WlanEnumInterfaces", &functions.enumInterfaces);
  Find(library, "WlanGetAvailableNetworkList", &functions.availableNetworks);
  Find(library, "WlanGetNetworkBssList", &functions.bssList);
  Find(library, "WlanFreeMemory", &functions.freeMemory);
  return MakeWlanService(functions);
}

}  // namespace platform::win32
