// Paths cross into the POSIX calls as UTF-8 byte strings. A path that is
// empty or holds a NUL cannot name the file it spells, so it names none.
#ifndef TALLYHAWK_PLATFORM_POSIX_NATIVE_PATH_H
#define TALLYHAWK_PLATFORM_POSIX_NATIVE_PATH_H

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The UTF-8 form of `path`, or nothing when it is empty or holds a NUL.
std::optional<std::string> NativePath(std::u16string_view path);

}  // namespace platform::posix

#endif
