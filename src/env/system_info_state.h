// The system information values kept once per process: the collectors'
// caches, the providers' caches and the system directory. Stored with the
// rest of the layer's process state (env/process_state.h). Touched only on
// the worker thread, so there is no lock.
#ifndef TALLYHAWK_ENV_SYSTEM_INFO_STATE_H
#define TALLYHAWK_ENV_SYSTEM_INFO_STATE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/system_info.h"

namespace env {

using OsVersionRecord = platform::OsVersion;
using WifiPair = std::pair<std::u16string, std::u16string>;  // profile name, BSSID list

inline constexpr size_t kSystemValueCount = 13;

// The values the table's providers keep once they are non-empty, and the
// UTF-8 forms of those kept, by row (empty until the row's value is kept).
struct ProviderCaches {
  std::u16string appVersion;
  std::u16string dpi;
  std::u16string osVersion;
  std::u16string resolution;
  std::u16string wifiMac;
  std::u16string wifiSsid;
  std::u16string osBitness;
  std::u16string osType;
  std::u16string sdkVersion;
  std::array<std::string, kSystemValueCount> keptUtf8;
};

struct SystemInfoState {
  OsVersionRecord osVersionRecord;
  int32_t nativeBitness = 0;
  std::u16string screenResolution;
  int32_t dpiPercent = 0;
  bool wlanLoadAttempted = false;
  std::unique_ptr<platform::WirelessService> wlanLibrary;
  std::u16string wifiProfileName;
  std::u16string wifiBssidList;
  // The wireless service's answer number when it was last asked (0: never,
  // or a service that cannot tell).
  uint64_t wifiAnsweredNumber = 0;
  WifiPair wifiInfo;
  std::u16string systemDir;
  ProviderCaches providers;
};

SystemInfoState& State();

}  // namespace env

#endif
