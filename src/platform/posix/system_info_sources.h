// The Linux sources behind SystemInfo, one per file: uname, the X display,
// ELF version notes and NetworkManager over the system D-Bus. Each loads
// what it needs at run time; a missing piece gives the failure answer.
#ifndef TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_SOURCES_H
#define TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_SOURCES_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace platform::posix {

// Kernel release "major.minor.patch..." as major, minor and build.
std::optional<KernelVersionNumbers> ParseKernelRelease(std::string_view release);
std::optional<KernelVersionNumbers> UnameVersionNumbers();
inline constexpr uint16_t kUnknownArchitecture = 0xFFFF;
// Architecture code of a uname machine name; kUnknownArchitecture for others.
uint16_t ArchitectureOfMachine(std::string_view machine);
std::optional<uint16_t> UnameArchitecture();

// The first screen of the display named by $DISPLAY; zeros when there is none.
struct ScreenValues {
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpiY = 0;
};
ScreenValues ReadDisplayScreen();
// "Xft.dpi" from an X resource database text, rounded; 0 when absent or bad.
int32_t DpiFromResources(std::string_view resources);

std::optional<FileVersionWords> ReadElfFileVersion(const std::string& path);

std::unique_ptr<WirelessService> LoadNetworkManagerWireless();

}  // namespace platform::posix

#endif
