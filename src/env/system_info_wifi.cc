// The connected wireless networks: the last connected network's profile
// name and the BSSIDs of all their access points, strongest first, at most
// kMaxBssids. The wireless service is loaded once per process.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "env/system_info.h"
#include "platform/system_info.h"

namespace env {
namespace {

constexpr size_t kMaxBssids = 15;
constexpr int32_t kFirstWirelessCode = 5;

struct BssidEntry {
  uint32_t linkQuality;
  std::u16string bssid;
};

std::u16string FormatBssid(const std::array<uint8_t, 6>& b) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return std::u16string(text, text + 17);
}

// NT releases before code 5 have no wireless service. A system of another
// platform family is not judged by NT release codes (its code is always 1):
// its own service answers, so Linux reports the real wireless network.
bool WirelessServiceExpected() {
  const int32_t code = GetOsCode();
  const OsVersionRecord& record = State().osVersionRecord;
  const bool otherFamily = record.major != 0 && record.platformId != platform::kPlatformIdNt;
  return otherFamily || code >= kFirstWirelessCode;
}

platform::WirelessService* WirelessLibrary() {
  SystemInfoState& state = State();
  if (!state.wlanLoadAttempted) {
    state.wlanLoadAttempted = true;
    state.wlanLibrary = platform::GetSystemInfo().LoadWirelessService();
  }
  return state.wlanLibrary.get();
}

// Collects the connected networks of one interface; sets the profile name.
void CollectInterface(platform::WirelessClient& client, const platform::WirelessInterface& iface,
                      std::vector<BssidEntry>& entries) {
  const auto networks = client.AvailableNetworks(iface);
  if (!networks) return;
  for (const platform::WirelessNetwork& network : *networks) {
    if (!(network.flags & platform::WirelessNetwork::kConnected)) continue;
    State().wifiProfileName = network.profileName;
    const auto bssList = client.NetworkBssList(iface, network);
    if (!bssList) continue;
    for (const platform::BssEntry& bss : *bssList)
      entries.push_back(BssidEntry{bss.linkQuality, FormatBssid(bss.bssid)});
  }
}

std::u16string JoinStrongest(std::vector<BssidEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const BssidEntry& a, const BssidEntry& b) {
    return a.linkQuality > b.linkQuality;
  });
  std::u16string list;
  for (size_t i = 0; i < entries.size() && i < kMaxBssids; ++i) {
    if (i > 0) list.push_back(u';');
    list += entries[i].bssid;
  }
  return list;
}

}  // namespace

WifiPair QueryWifiInfo() {
  SystemInfoState& state = State();
  auto current = [&state] { return WifiPair(state.wifiProfileName, state.wifiBssidList); };
  if (!WirelessServiceExpected()) return current();
  platform::WirelessService* library = WirelessLibrary();
  if (!library) return current();
  if (!state.wifiProfileName.empty() && !state.wifiBssidList.empty()) return current();
  // The same answers as at the last question give the same result: the
  // question below depends on nothing else.
  const uint64_t number = library->AnswerNumber();
  if (number != 0 && number == state.wifiAnsweredNumber) return current();
  state.wifiAnsweredNumber = number;
  const std::unique_ptr<platform::WirelessClient> client = library->Open();
  if (!client) return current();
  const auto interfaces = client->EnumInterfaces();
  if (!interfaces) return current();
  std::vector<BssidEntry> entries;
  for (const platform::WirelessInterface& iface : *interfaces)
    CollectInterface(*client, iface, entries);
  state.wifiBssidList = JoinStrongest(entries);
  return current();
}

const WifiPair& GetWifiInfo() {
  WifiPair& pair = State().wifiInfo;
  if (pair.first.empty() && pair.second.empty()) pair = QueryWifiInfo();
  return pair;
}

}  // namespace env
