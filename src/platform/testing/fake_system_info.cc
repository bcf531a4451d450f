// The scripted answers of FakeSystemInfo and its wireless service.
#include "platform/testing/fake_system_info.h"

namespace platform {
namespace {

// Answers a collector's questions from public fields that a test sets, and counts or records many
// of them. LoadWirelessService gives a FakeService, whose Open gives a FakeClient. Both refer to
// the one FakeWireless inside FakeSystemInfo, so a changed field shows at once in sessions already
// open, and the FakeSystemInfo must outlive them. The counters are plain integers without a lock,
// so threads must not use it at the same time.
class FakeClient : public WirelessClient {
 public:
  explicit FakeClient(FakeWireless& world) : world_(world) {}
  ~FakeClient() override { ++world_.closes; }

  std::optional<std::vector<WirelessInterface>> EnumInterfaces() override {
    if (world_.enumFails) return std::nullopt;
    std::vector<WirelessInterface> ids;
    for (const auto& iface : world_.interfaces) ids.push_back(WirelessInterface{iface.id});
    return ids;
  }

  std::optional<std::vector<WirelessNetwork>> AvailableNetworks(
      const WirelessInterface& wireless) override {
    // Counted before the lookup, so failed calls count as well.
    ++world_.listCalls;
    const FakeWireless::Interface* iface = Find(wireless);
    if (!iface || iface->listFails) return std::nullopt;
    return iface->networks;
  }

  std::optional<std::vector<BssEntry>> NetworkBssList(const WirelessInterface& wireless,
                                                      const WirelessNetwork& network) override {
    const FakeWireless::Interface* iface = Find(wireless);
    if (!iface) return std::nullopt;
    const auto found = iface->bssBySsid.find(network.ssid);
    // An SSID mapped to an empty list succeeds with no access points; only a missing SSID fails.
    if (found == iface->bssBySsid.end()) return std::nullopt;
    return found->second;
  }

 private:
  const FakeWireless::Interface* Find(const WirelessInterface& wireless) const {
    // With duplicate ids the first interface wins. The pointer is good only until the test changes
    // the vector.
    for (const auto& iface : world_.interfaces)
      if (iface.id == wireless.id) return &iface;
    return nullptr;
  }

  FakeWireless& world_;
};

class FakeService : public WirelessService {
 public:
  explicit FakeService(FakeWireless& world) : world_(world) {}
  std::unique_ptr<WirelessClient> Open() override {
    // A refused open counts here but makes no client, so `closes` stays behind `opens` by one for
    // each refusal.
    ++world_.opens;
    if (world_.openFails) return nullptr;
    return std::make_unique<FakeClient>(world_);
  }
  uint64_t AnswerNumber() override { return world_.answerNumber; }

 private:
  FakeWireless& world_;
};

}  // namespace

std::optional<OsVersion> FakeSystemInfo::GetOsVersion() {
  ++osVersionCalls;
  return osVersion;
}

std::optional<KernelVersionNumbers> FakeSystemInfo::GetKernelVersionNumbers() {
  ++kernelNumberCalls;
  return kernelNumbers;
}

std::optional<uint16_t> FakeSystemInfo::GetNativeArchitecture() {
  ++architectureCalls;
  return architecture;
}

ScreenSize FakeSystemInfo::GetScreenSize() {
  ++screenCalls;
  return ScreenSize{screenWidth, screenHeight};
}

int32_t FakeSystemInfo::GetLogicalDpiY() {
  ++dpiCalls;
  return dpiY;
}

std::u16string FakeSystemInfo::SystemDirectory() {
  ++systemDirectoryCalls;
  return systemDirectory;
}

std::optional<FileVersionWords> FakeSystemInfo::GetFileVersion(const std::u16string& path) {
  // The inherited GetReadableFileVersion comes here only after GetFiles() says the file opens, so
  // an unreadable path asked that way is not recorded.
  fileVersionPaths.push_back(path);
  const auto found = fileVersions.find(path);
  if (found == fileVersions.end()) return std::nullopt;
  return found->second;
}

std::unique_ptr<WirelessService> FakeSystemInfo::LoadWirelessService() {
  // Each call makes a new service over the same FakeWireless, so the counts add up across loads.
  ++wireless.loads;
  if (wireless.libraryMissing) return nullptr;
  return std::make_unique<FakeService>(wireless);
}

}  // namespace platform
