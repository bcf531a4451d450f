// The operating system's answers behind the device and environment values:
// version numbers, processor architecture, screen, file versions and the
// wireless service. Only the questions; every cache, fallback and format
// belongs to the collectors that ask them.
#ifndef TALLYHAWK_PLATFORM_SYSTEM_INFO_H
#define TALLYHAWK_PLATFORM_SYSTEM_INFO_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

// The platform id of NT systems; other platform families report their own.
inline constexpr uint32_t kPlatformIdNt = 2;
// The platform id the POSIX backend reports: not an NT system.
inline constexpr uint32_t kPlatformIdPosix = 0x100;
inline constexpr uint8_t kProductTypeWorkstation = 1;

struct OsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platformId = 0;
  uint8_t productType = 0;
};

// The kernel's own version numbers; `build` may carry flags in its upper half.
struct KernelVersionNumbers {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
};

// The two 32-bit halves of a four-part file version, most significant first.
struct FileVersionWords {
  uint32_t mostSignificant = 0;
  uint32_t leastSignificant = 0;
};

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct WirelessInterface {
  std::string id;  // opaque to the caller; handed back to the client below
};

struct WirelessNetwork {
  static constexpr uint32_t kConnected = 1;
  std::u16string profileName;
  std::string ssid;  // raw bytes
  uint32_t bssType = 0;
  bool securityEnabled = false;
  uint32_t flags = 0;
};

struct BssEntry {
  std::array<uint8_t, 6> bssid{};
  uint32_t linkQuality = 0;  // 0 to 100
};

// One open client session of the wireless service; closed on destruction.
// Used from one thread at a time.
class WirelessClient {
 public:
  virtual ~WirelessClient() = default;
  virtual std::optional<std::vector<WirelessInterface>> EnumInterfaces() = 0;
  virtual std::optional<std::vector<WirelessNetwork>> AvailableNetworks(
      const WirelessInterface& wireless) = 0;
  // Every access point the interface sees for `network`.
  virtual std::optional<std::vector<BssEntry>> NetworkBssList(const WirelessInterface& wireless,
                                                              const WirelessNetwork& network) = 0;
};

// The loaded wireless service; it stays loaded for the process.
class WirelessService {
 public:
  virtual ~WirelessService() = default;
  // Null when no client session can be opened.
  virtual std::unique_ptr<WirelessClient> Open() = 0;
  // A number that names the service's present answers: two calls that give
  // the same number, not 0, see the same answers from Open's clients in
  // between. 0 when the service cannot tell; its answers may then change
  // at any time. Asking keeps a service that refreshes in the background
  // as current as Open does.
  virtual uint64_t AnswerNumber() { return 0; }
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The running system's version record; nullopt when it cannot be asked.
  virtual std::optional<OsVersion> GetOsVersion() = 0;
  // The kernel's version numbers by their own query; nullopt when missing.
  virtual std::optional<KernelVersionNumbers> GetKernelVersionNumbers() = 0;
  // The native processor architecture code (0 x86, 6 Itanium, 9 x64,
  // 12 ARM64, ...); nullopt when the query is missing.
  virtual std::optional<uint16_t> GetNativeArchitecture() = 0;
  // Primary screen size in pixels, both from one answer; both 0 when there
  // is no screen or either cannot be read.
  virtual ScreenSize GetScreenSize() = 0;
  // Logical pixels per inch along the screen height; 0 when unknown.
  virtual int32_t GetLogicalDpiY() = 0;
  // The system directory, as the system spells it.
  virtual std::u16string SystemDirectory() = 0;
  // The version recorded in the file itself; nullopt when it has none or
  // cannot be read.
  virtual std::optional<FileVersionWords> GetFileVersion(const std::u16string& path) = 0;
  // The version of a file the process can open for reading, both asked as
  // one question so that a backend that keeps answers per file can settle
  // both from one look at it; nullopt when the file cannot be opened for
  // reading or has no version.
  virtual std::optional<FileVersionWords> GetReadableFileVersion(const std::u16string& path) {
    if (!GetFiles().CanOpenForRead(path)) return std::nullopt;
    return GetFileVersion(path);
  }
  // Loads the wireless service. Ownership passes to the caller; null when
  // the service or one of its operations is missing. Each call loads anew.
  virtual std::unique_ptr<WirelessService> LoadWirelessService() = 0;
};

SystemInfo& GetSystemInfo();
// Installs a substitute (not owned; it must outlive its use); null restores
// the operating system's answers.
void SetSystemInfo(SystemInfo* info);

}  // namespace platform

#endif
