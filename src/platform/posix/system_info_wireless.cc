// The connected wireless network from NetworkManager: wireless devices are
// the interfaces; a device's active connection, when activated, is its one
// connected network (profile name = the connection's "Id", SSID = that of
// the access point in use); its BSS list is every access point the device
// sees with the same SSID, with "Strength" as the link quality.
#include <cstdlib>
#include <utility>

#include "platform/posix/system_info_dbus.h"
#include "platform/posix/system_info_sources.h"
#include "platform/text.h"

namespace platform::posix {
namespace {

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

class NetworkManagerClient : public WirelessClient {
 public:
  explicit NetworkManagerClient(std::unique_ptr<dbus::SystemBus> bus) : bus_(std::move(bus)) {}

  std::optional<std::vector<WirelessInterface>> EnumInterfaces() override {
    auto devices = bus_->CallForPaths(kManagerPath, kManager, "GetDevices");
    if (!devices) return std::nullopt;
    std::vector<WirelessInterface> interfaces;
    for (std::string& device : *devices)
      if (bus_->GetUint32(device.c_str(), kDevice, "DeviceType") == kDeviceTypeWifi)
        interfaces.push_back(WirelessInterface{std::move(device)});
    return interfaces;
  }

  std::optional<std::vector<WirelessNetwork>> AvailableNetworks(
      const WirelessInterface& interface) override {
    const char* device = interface.id.c_str();
    const std::optional<std::string> active = bus_->GetPath(device, kDevice, "ActiveConnection");
    if (!active) return std::nullopt;
    std::vector<WirelessNetwork> networks;
    if (!IsObject(active) || bus_->GetUint32(active->c_str(), kActive, "State") != kActivated)
      return networks;
    const std::optional<std::string> id = bus_->GetString(active->c_str(), kActive, "Id");
    if (!id) return networks;
    WirelessNetwork network;
    network.profileName = Utf8ToUtf16(*id);
    network.ssid = ActiveSsid(device, *active);
    network.bssType = kBssInfrastructure;
    network.flags = WirelessNetwork::kConnected;
    networks.push_back(std::move(network));
    return networks;
  }

  std::optional<std::vector<BssEntry>> NetworkBssList(const WirelessInterface& interface,
                                                      const WirelessNetwork& network) override {
    auto points = bus_->GetPaths(interface.id.c_str(), kWireless, "AccessPoints");
    if (!points) return std::nullopt;
    std::vector<BssEntry> entries;
    for (const std::string& point : *points) {
      if (bus_->GetBytes(point.c_str(), kAccessPoint, "Ssid") != network.ssid) continue;
      const auto address = bus_->GetString(point.c_str(), kAccessPoint, "HwAddress");
      const auto strength = bus_->GetByte(point.c_str(), kAccessPoint, "Strength");
      BssEntry entry;
      if (!address || !strength || !ParseHwAddress(*address, entry.bssid)) continue;
      entry.linkQuality = *strength > 100 ? 100 : *strength;
      entries.push_back(entry);
    }
    return entries;
  }

 private:
  // The SSID of the access point in use: the device's own record of it,
  // else the access point the active connection names.
  std::string ActiveSsid(const char* device, const std::string& active) {
    std::optional<std::string> point = bus_->GetPath(device, kWireless, "ActiveAccessPoint");
    if (!IsObject(point)) point = bus_->GetPath(active.c_str(), kActive, "SpecificObject");
    if (!IsObject(point)) return std::string();
    return bus_->GetBytes(point->c_str(), kAccessPoint, "Ssid").value_or(std::string());
  }

  std::unique_ptr<dbus::SystemBus> bus_;
};

class NetworkManagerService : public WirelessService {
 public:
  explicit NetworkManagerService(const dbus::Api& api) : api_(api) {}
  std::unique_ptr<WirelessClient> Open() override {
    std::unique_ptr<dbus::SystemBus> bus = dbus::SystemBus::Connect(api_);
    if (!bus) return nullptr;
    return std::make_unique<NetworkManagerClient>(std::move(bus));
  }

 private:
  const dbus::Api& api_;
};

}  // namespace

std::unique_ptr<WirelessService> LoadNetworkManagerWireless() {
  const dbus::Api* api = dbus::LoadApi();
  if (!api) return nullptr;
  return std::make_unique<NetworkManagerService>(*api);
}

}  // namespace platform::posix
