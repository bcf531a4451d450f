// The module's own version as an ELF note in its file, where the file
// version reader finds it: owner "Tallyhawk", type 1, two 32-bit words
// (most significant first) from the project version's four parts. The
// backend's build keeps the note in every program that links the platform
// layer, so a program reading its own file finds it too.
#include <cstdint>

namespace platform::posix {

inline constexpr uint16_t kVersion[4] = {TALLYHAWK_VERSION_PARTS};

struct VersionNote {
  uint32_t nameSize;
  uint32_t descSize;
  uint32_t type;
  char name[12];
  uint32_t mostSignificant;
  uint32_t leastSignificant;
};

}  // namespace platform::posix

extern "C" [[gnu::section(".note.tallyhawk.version"), gnu::used, gnu::aligned(4)]]
const platform::posix::VersionNote tallyhawk_version_note = {
    10, 8, 1, "Tallyhawk",
    static_cast<uint32_t>(platform::posix::kVersion[0]) << 16 | platform::posix::kVersion[1],
    static_cast<uint32_t>(platform::posix::kVersion[2]) << 16 | platform::posix::kVersion[3]};
