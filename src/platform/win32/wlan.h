// The wireless service of Windows, wlanapi.dll, loaded at run time: its
// operations as a table, so that the client walk over them can run against a
// substitute table in tests (the service under Wine has no networks).
#ifndef TALLYHAWK_PLATFORM_WIN32_WLAN_H
#define TALLYHAWK_PLATFORM_WIN32_WLAN_H

#include <windows.h>
#include <wlanapi.h>

#include <memory>

#include "platform/system_info.h"

namespace platform::win32 {

struct WlanFunctions {
  decltype(&::WlanOpenHandle) open = nullptr;
  decltype(&::WlanCloseHandle) close = nullptr;
  decltype(&::WlanEnumInterfaces) enumInterfaces = nullptr;
  decltype(&::WlanGetAvailableNetworkList) availableNetworks = nullptr;
  decltype(&::WlanGetNetworkBssList) bssList = nullptr;
  decltype(&::WlanFreeMemory) freeMemory = nullptr;

  bool Complete() const {
    return open && close && enumInterfaces && availableNetworks && bssList && freeMemory;
  }
};

// The service over `functions` (all present); null when one is missing.
std::unique_ptr<WirelessService> MakeWlanService(const WlanFunctions& functions);
// Loads wlanapi.dll once per process (never unloaded) and looks up its
// functions; null when the library or one of them is missing.
std::unique_ptr<WirelessService> LoadWlanService();

}  // namespace platform::win32

#endif
