// The collectors of device and environment values. Each asks the platform's
// SystemInfo and applies the caches and fallbacks of its value. Worker
// thread only: the caches (system_info_state.h) have no lock. Strings that
// cannot be allocated raise std::bad_alloc.
#ifndef TALLYHAWK_ENV_SYSTEM_INFO_H
#define TALLYHAWK_ENV_SYSTEM_INFO_H

#include <cstdint>
#include <string>

#include "env/system_info_state.h"

namespace env {

// Fills `record` (passed zeroed) from the system; false leaves it as it was.
bool GetOsVersionInfo(OsVersionRecord& record);
// Replaces the three numbers by the kernel's own where it can: its version
// query (build cut to 16 bits), else major and minor from the version of
// the kernel file in the system directory.
void GetNtVersionNumbers(uint32_t& major, uint32_t& minor, uint32_t& build);
// The release code 1 to 15 of a version record.
int32_t OsCodeFor(const OsVersionRecord& record);
// OsCodeFor the cached record, filled again while its major is 0.
int32_t GetOsCode();
// 2 on a 64-bit native processor, else 1; kept once known.
int32_t GetNativeBitness();
// "major.minor.build" of a fresh record; "0.0.0" when none is obtained.
std::u16string GetOsVersionString();
// The resolution reported when there is no screen.
inline constexpr char16_t kNoScreen[] = u"0 * 0";
// "width * height" of the primary screen, kept once found; kNoScreen (not
// kept) when either size is missing.
std::u16string GetScreenResolution();
// Logical DPI along the screen height as a percentage of 96; kept once
// non-zero.
int32_t GetDpiPercent();
// Both words 0 and false when the file has no version.
bool GetFileVersion(const std::u16string& path, uint32_t& mostSignificant,
                    uint32_t& leastSignificant);
// "a.b.c.d", or empty for an empty path, a file that cannot be opened for
// reading, or a file without version.
std::u16string GetFileVersionString(const std::u16string& path);
// Profile name and BSSID list of the connected wireless networks; empty
// where the service, a network or its BSS list is missing.
WifiPair QueryWifiInfo();
// The kept pair, queried again while both members are empty.
const WifiPair& GetWifiInfo();

}  // namespace env

#endif
