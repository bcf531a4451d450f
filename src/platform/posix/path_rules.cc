// POSIX paths: "/" is written and is the root. A "\" is read as a separator
// too, since a folder named by the host or the environment may be spelled
// with one; a name holding a "\" cannot be reached.
#include "platform/path_rules.h"

namespace platform::path {

char16_t Separator() { return u'/'; }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

size_t RootLength(std::u16string_view path) { return !path.empty() && IsSeparator(path.front()) ? 1 : 0; }

// Written in place over a copy: the executable's path is normalised at
// every event that asks for its version.
std::u16string Normalize(std::u16string_view path) {
  std::u16string out(path);
  size_t length = 0;
  for (char16_t c : path) {
    if (IsSeparator(c)) {
      if (length > 0 && out[length - 1] == Separator()) continue;
      c = Separator();
    }
    out[length++] = c;
  }
  out.resize(length);
  return out;
}

}  // namespace platform::path
