// Version numbers and processor architecture from uname(2): the kernel
// release gives major, minor and build; the machine name the architecture.
#include <sys/utsname.h>

#include <array>
#include <utility>

#include "platform/posix/system_info_sources.h"

namespace platform::posix {

std::optional<KernelVersionNumbers> ParseKernelRelease(std::string_view release) {
  std::array<uint32_t, 3> parts{};
  size_t count = 0, at = 0;
  while (count < parts.size()) {
    const size_t start = at;
    uint64_t value = 0;
    // Ten digits are enough for any 32-bit number and cannot overflow the 64-bit `value`.
    while (at < release.size() && release[at] >= '0' && release[at] <= '9' && at - start < 10) {
      value = value * 10 + static_cast<uint64_t>(release[at] - '0');
      ++at;
    }
    // An empty or too large part ends the parse but keeps the parts before it, and the rest stay
    // 0. "6.8.0-45" gives 6, 8, 0 and "6.1-rc3" gives 6, 1, 0.
    if (at == start || value > UINT32_MAX) break;
    parts[count++] = static_cast<uint32_t>(value);
    if (at >= release.size() || release[at] != '.') break;
    ++at;
  }
  if (count == 0) return std::nullopt;
  return KernelVersionNumbers{parts[0], parts[1], parts[2]};
}

std::optional<KernelVersionNumbers> UnameVersionNumbers() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  return ParseKernelRelease(names.release);
}

// Names must match exactly, including case. The fallback is not 0, because 0 is already the code
// of the i386 family.
uint16_t ArchitectureOfMachine(std::string_view machine) {
  static constexpr std::pair<std::string_view, uint16_t> kCodes[] = {
      {"x86_64", 9}, {"amd64", 9},   {"aarch64", 12}, {"arm64", 12},   {"ia64", 6},
      {"i386", 0},   {"i486", 0},    {"i586", 0},     {"i686", 0},     {"x86", 0},
      {"armv6l", 5}, {"armv7l", 5},  {"armv8l", 5},   {"arm", 5},      {"mips", 1},
      {"ppc", 3},    {"alpha", 2}};
  for (const auto& [name, code] : kCodes)
    if (machine == name) return code;
  return kUnknownArchitecture;
}

// Returns nullopt only when uname itself fails; a machine name not in the table still gives a
// value, kUnknownArchitecture.
std::optional<uint16_t> UnameArchitecture() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  return ArchitectureOfMachine(names.machine);
}

}  // namespace platform::posix
