// Operating system version, release code and native bitness.
#include <cstdio>

#include "env/system_dir.h"
#include "env/system_info.h"
#include "platform/system_info.h"

namespace env {
namespace {

constexpr char16_t kKernelFile[] = u"ntoskrnl.exe";

// Servers take the code right after their workstation sibling, so 6.1 gives 7 on a workstation and
// 8 otherwise.
int32_t WorkstationOr(const OsVersionRecord& r, int32_t workstation) {
  return r.productType == platform::kProductTypeWorkstation ? workstation : workstation + 1;
}

}  // namespace

bool GetOsVersionInfo(OsVersionRecord& record) {
  const std::optional<platform::OsVersion> version = platform::GetSystemInfo().GetOsVersion();
  if (!version) return false;
  record = *version;
  // Must follow the copy: it overwrites the reported numbers with the kernel's, and leaves them
  // standing where the kernel gives none.
  GetNtVersionNumbers(record.major, record.minor, record.build);
  return true;
}

void GetNtVersionNumbers(uint32_t& major, uint32_t& minor, uint32_t& build) {
  if (const auto numbers = platform::GetSystemInfo().GetKernelVersionNumbers()) {
    major = numbers->major;
    minor = numbers->minor;
    // The high half is dropped: 0xF0004A61 becomes 0x4A61, build 19041.
    build = numbers->build & 0xFFFF;
    return;
  }
  // The kernel file's version supplies only major and minor here; the caller's build stays as it
  // was.
  uint32_t mostSignificant = 0, leastSignificant = 0;
  if (GetFileVersion(GetSystemDir() + kKernelFile, mostSignificant, leastSignificant)) {
    major = mostSignificant >> 16;
    minor = mostSignificant & 0xFFFF;
  }
}

// Code 1 covers every release not listed. Release 5.x ignores the product type: 5.0 to 5.2 give 2
// to 4.
int32_t OsCodeFor(const OsVersionRecord& r) {
  if (r.platformId != platform::kPlatformIdNt || r.major <= 4) return 1;
  switch (r.major) {
    case 5:
      return r.minor <= 2 ? static_cast<int32_t>(r.minor) + 2 : 1;
    case 6:
      return r.minor <= 3 ? WorkstationOr(r, 5 + 2 * static_cast<int32_t>(r.minor)) : 1;
    case 10:
      return r.minor == 0 ? WorkstationOr(r, 13) : 1;
    default:
      return r.major > 10 ? 15 : 1;
  }
}

int32_t GetOsCode() {
  OsVersionRecord& record = State().osVersionRecord;
  // Major 0 marks a record not yet read, so a failed query is repeated at the next call.
  // WirelessServiceExpected reads this cached record after calling here.
  if (record.major == 0) {
    record = OsVersionRecord();
    GetOsVersionInfo(record);
  }
  return OsCodeFor(record);
}

int32_t GetNativeBitness() {
  int32_t& bitness = State().nativeBitness;
  if (bitness != 0) return bitness;
  // Set before asking, so a missing answer is kept as 1 and not asked again.
  bitness = 1;
  const std::optional<uint16_t> architecture = platform::GetSystemInfo().GetNativeArchitecture();
  if (architecture && (*architecture == 6 || *architecture == 9 || *architecture == 7)) bitness = 2;
  return bitness;
}

std::u16string GetOsVersionString() {
  OsVersionRecord record;
  GetOsVersionInfo(record);
  // Three 10-digit numbers, two dots and the terminator need 33 characters, so nothing is cut.
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%lu.%lu.%lu",
                                   static_cast<unsigned long>(record.major),
                                   static_cast<unsigned long>(record.minor),
                                   static_cast<unsigned long>(record.build));
  return std::u16string(text, text + length);
}

}  // namespace env
