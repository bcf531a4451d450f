// UTF-16 paths to the byte strings of the POSIX calls.
#include "platform/posix/native_path.h"

#include "platform/text.h"

namespace platform::posix {

std::optional<std::string> NativePath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return Utf16ToUtf8(path);
}

}  // namespace platform::posix
