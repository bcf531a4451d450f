// The reporter's own version as an ELF note in the module's file, and the
// "zr_sdkversion" provider that reads it back from that file. The note is
// owner "Tallyhawk", type 1, two 32-bit words (most significant first).
#include <cstdint>

#include "env/settings_path.h"
#include "env/system_info.h"
#include "env/system_param_providers.h"

namespace env {
namespace {

constexpr uint16_t kVersion[4] = {TALLYHAWK_VERSION_PARTS};

struct VersionNote {
  uint32_t nameSize;
  uint32_t descSize;
  uint32_t type;
  char name[12];
  uint32_t mostSignificant;
  uint32_t leastSignificant;
};

[[gnu::section(".note.tallyhawk.version"), gnu::used, gnu::aligned(4)]]
const VersionNote kVersionNote = {
    10, 8, 1, "Tallyhawk",
    static_cast<uint32_t>(kVersion[0]) << 16 | kVersion[1],
    static_cast<uint32_t>(kVersion[2]) << 16 | kVersion[3]};

}  // namespace

std::u16string SdkVersionValue() {
  return Kept(State().providers.sdkVersion,
              [] { return GetFileVersionString(GetModulePath(ModuleKind::Reporter)); });
}

}  // namespace env
