// The connected wireless network from NetworkManager, read on the wireless
// monitor's thread over one long-lived system-bus connection: wireless
// devices are the interfaces; a device's active connection, when
// activated, is its one connected network (profile name = the connection's
// "Id", SSID = that of the access point in use); its BSS list is every
// access point the device sees with the same SSID, with "Strength" as the
// link quality. The worker's client reads the monitor's latest answer.
#include <cstdlib>
#include <utility>

#include "platform/debug_log.h"
#include "platform/posix/bus_probe.h"
#include "platform/posix/system_info_dbus.h"
#include "platform/posix/system_info_sources.h"
#include "platform/posix/wireless_monitor.h"
#include "platform/text.h"

namespace platform::posix {
namespace {

constexpr char kDefaultSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";
constexpr char kManagerPath[] = "/org/freedesktop/NetworkManager";
constexpr char kManager[] = "org.freedesktop.NetworkManager";
constexpr char kDevice[] = "org.freedesktop.NetworkManager.Device";
constexpr char kWireless[] = "org.freedesktop.NetworkManager.Device.Wireless";
constexpr char kActive[] = "org.freedesktop.NetworkManager.Connection.Active";
constexpr char kAccessPoint[] = "org.freedesktop.NetworkManager.AccessPoint";
constexpr uint32_t kDeviceTypeWifi = 2;
constexpr uint32_t kActivated = 2;
constexpr uint32_t kBssInfrastructure = 1;

bool IsObject(const std::optional<std::string>& path) { return path && !path->empty() && *path != "/"; }

// "aa:bb:cc:dd:ee:ff" in either case; false for anything else.
bool ParseHwAddress(const std::string& text, std::array<uint8_t, 6>& out) {
  if (text.size() != 17) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0 && text[i * 3 - 1] != ':') return false;
    const char pair[3] = {text[i * 3], text[i * 3 + 1], '\0'};
    char* end = nullptr;
    const long value = std::strtol(pair, &end, 16);
    if (end != pair + 2 || pair[0] == '-' || pair[0] == '+') return false;
    out[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// Reads one snapshot of NetworkManager's wireless devices over `bus`.
class NetworkManagerReader {
 public:
  explicit NetworkManagerReader(dbus::SystemBus& bus) : bus_(bus) {}

  WirelessSnapshot Read() {
    WirelessSnapshot snapshot;
    auto devices = bus_.CallForPaths(kManagerPath, kManager, "GetDevices");
    if (!devices) return snapshot;
    snapshot.devices.emplace();
    for (std::string& device : *devices) {
      if (bus_.Lost()) break;
      if (bus_.GetUint32(device.c_str(), kDevice, "DeviceType") != kDeviceTypeWifi) continue;
      WirelessSnapshot::Device entry{std::move(device), std::nullopt, std::nullopt};
      entry.networks = Networks(entry.id.c_str());
      if (entry.networks && !entry.networks->empty())
        entry.bss = BssList(entry.id.c_str(), entry.networks->front().ssid);
      snapshot.devices->push_back(std::move(entry));
    }
    return snapshot;
  }

 private:
  std::optional<std::vector<WirelessNetwork>> Networks(const char* device) {
    const std::optional<std::string> active = bus_.GetPath(device, kDevice, "ActiveConnection");
    if (!active) return std::nullopt;
    std::vector<WirelessNetwork> networks;
    if (!IsObject(active) || bus_.GetUint32(active->c_str(), kActive, "State") != kActivated)
      return networks;
    const std::optional<std::string> id = bus_.GetString(active->c_str(), kActive, "Id");
    if (!id) return networks;
    WirelessNetwork network;
    network.profileName = Utf8ToUtf16(*id);
    network.ssid = ActiveSsid(device, *active);
    network.bssType = kBssInfrastructure;
    network.flags = WirelessNetwork::kConnected;
    networks.push_back(std::move(network));
    return networks;
  }

  // The SSID of the access point in use: the device's own record of it,
  // else the access point the active connection names.
  std::string ActiveSsid(const char* device, const std::string& active) {
    std::optional<std::string> point = bus_.GetPath(device, kWireless, "ActiveAccessPoint");
    if (!IsObject(point)) point = bus_.GetPath(active.c_str(), kActive, "SpecificObject");
    if (!IsObject(point)) return std::string();
    return bus_.GetBytes(point->c_str(), kAccessPoint, "Ssid").value_or(std::string());
  }

  std::optional<std::vector<BssEntry>> BssList(const char* device, const std::string& ssid) {
    auto points = bus_.GetPaths(device, kWireless, "AccessPoints");
    if (!points) return std::nullopt;
    std::vector<BssEntry> entries;
    for (const std::string& point : *points) {
      if (bus_.Lost()) return std::nullopt;
      if (bus_.GetBytes(point.c_str(), kAccessPoint, "Ssid") != ssid) continue;
      const auto address = bus_.GetString(point.c_str(), kAccessPoint, "HwAddress");
      const auto strength = bus_.GetByte(point.c_str(), kAccessPoint, "Strength");
      BssEntry entry;
      if (!address || !strength || !ParseHwAddress(*address, entry.bssid)) continue;
      entry.linkQuality = *strength > 100 ? 100 : *strength;
      entries.push_back(entry);
    }
    return entries;
  }

  dbus::SystemBus& bus_;
};

// The monitor's refresh: connects when there is no connection (or the last
// one was lost) and reads a snapshot; nullopt when the bus did not answer.
class BusRefresh {
 public:
  BusRefresh(const dbus::Api& api, std::string address) : api_(api), address_(std::move(address)) {}

  std::optional<WirelessSnapshot> operator()() {
    if (!bus_ && BusAnswers(address_, kDeviceQueryLimitMs))
      bus_ = dbus::SystemBus::Connect(api_, address_, kDeviceQueryLimitMs);
    if (!bus_) {
      debug_log::Once("wireless-bus",
                      "wireless values: the system bus at " + address_ +
                          " did not answer; \"wifi_ssid\" and \"wifi_mac\" stay empty until it "
                          "does (is dbus running? DBUS_SYSTEM_BUS_ADDRESS names another bus)");
      return std::nullopt;
    }
    WirelessSnapshot snapshot = NetworkManagerReader(*bus_).Read();
    if (bus_->Lost()) {
      bus_.reset();
      debug_log::Once("wireless-silent",
                      "wireless values: the system bus stopped answering within 250 ms; "
                      "\"wifi_ssid\" and \"wifi_mac\" stay empty until it answers again");
      return std::nullopt;
    }
    if (!snapshot.devices)
      debug_log::Once("wireless-no-manager",
                      "wireless values: NetworkManager is not on the system bus; \"wifi_ssid\" "
                      "and \"wifi_mac\" stay empty (start NetworkManager to report them)");
    return snapshot;
  }

 private:
  const dbus::Api& api_;
  const std::string address_;
  std::shared_ptr<dbus::SystemBus> bus_;  // the monitor's thread only
};

// A view of one snapshot; a device without an entry fails its reads.
class SnapshotClient : public WirelessClient {
 public:
  explicit SnapshotClient(std::shared_ptr<const WirelessSnapshot> snapshot)
      : snapshot_(std::move(snapshot)) {}

  std::optional<std::vector<WirelessInterface>> EnumInterfaces() override {
    if (!snapshot_->devices) return std::nullopt;
    std::vector<WirelessInterface> interfaces;
    for (const auto& device : *snapshot_->devices) interfaces.push_back(WirelessInterface{device.id});
    return interfaces;
  }
  std::optional<std::vector<WirelessNetwork>> AvailableNetworks(
      const WirelessInterface& interface) override {
    const WirelessSnapshot::Device* device = Find(interface);
    return device ? device->networks : std::nullopt;
  }
  std::optional<std::vector<BssEntry>> NetworkBssList(const WirelessInterface& interface,
                                                      const WirelessNetwork& network) override {
    const WirelessSnapshot::Device* device = Find(interface);
    if (!device || !device->networks || device->networks->empty() ||
        device->networks->front().ssid != network.ssid)
      return std::nullopt;
    return device->bss;
  }

 private:
  const WirelessSnapshot::Device* Find(const WirelessInterface& interface) const {
    if (!snapshot_->devices) return nullptr;
    for (const auto& device : *snapshot_->devices)
      if (device.id == interface.id) return &device;
    return nullptr;
  }

  std::shared_ptr<const WirelessSnapshot> snapshot_;
};

// Open() costs a lock and a reference count: the monitor answers from
// memory. Until the bus answers there is no client (no wireless network).
class NetworkManagerService : public WirelessService {
 public:
  explicit NetworkManagerService(const dbus::Api& api)
      : monitor_(BusRefresh(api, SystemBusAddress()),
                 [] { return FirstWaitAfterSilenceMs(kFirstAnswerWaitMs); }) {}
  std::unique_ptr<WirelessClient> Open() override {
    std::shared_ptr<const WirelessSnapshot> snapshot = monitor_.Current();
    if (!snapshot) return nullptr;
    return std::make_unique<SnapshotClient>(std::move(snapshot));
  }
  // A client is a view of one snapshot, so the snapshot's number names its
  // answers.
  uint64_t AnswerNumber() override { return monitor_.CurrentNumber(); }

 private:
  // Read here, on the loading thread: the monitor's thread never reads the
  // environment, which the host may change meanwhile.
  static std::string SystemBusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address && *address ? address : kDefaultSystemBus;
  }

  WirelessMonitor monitor_;
};

}  // namespace

std::unique_ptr<WirelessService> LoadNetworkManagerWireless() {
  const dbus::Api* api = dbus::LoadApi();
  if (!api) {
    debug_log::Once("wireless-library",
                    "wireless values: libdbus-1.so.3 cannot be loaded; \"wifi_ssid\" and "
                    "\"wifi_mac\" stay empty (install libdbus-1-3)");
    return nullptr;
  }
  return std::make_unique<NetworkManagerService>(*api);
}

}  // namespace platform::posix
