// The four-part version an ELF file records about itself: the module's own
// version note (owner "Tallyhawk", two 32-bit words) or the package
// metadata note (owner "FDO", a JSON text with a "version" field). Every
// read is bounds-checked; a malformed file gives no version.
#ifndef TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_ELF_H
#define TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_ELF_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/system_info.h"

namespace platform::elf {

inline constexpr char kVersionNoteOwner[] = "Tallyhawk";
inline constexpr uint32_t kVersionNoteType = 1;
inline constexpr char kPackageNoteOwner[] = "FDO";
inline constexpr uint32_t kPackageNoteType = 0xcafe1a7e;

// Copies `length` bytes from `offset` of the file; false when the range is
// not entirely inside the file or the read fails.
using ReadAt = std::function<bool(uint64_t offset, void* out, size_t length)>;

// The version note of the file, else the version of its package metadata
// note; nullopt when neither is present and well formed.
std::optional<FileVersionWords> ReadVersionNote(const ReadAt& read);

// The same over a file image held in memory.
std::optional<FileVersionWords> ReadVersionNote(std::string_view image);

// "1.2.3-4" style texts: up to four dot-separated decimal parts, each below
// 65536, read up to the first other character; missing parts are 0.
std::optional<FileVersionWords> ParseVersionText(std::string_view text);

}  // namespace platform::elf

#endif
