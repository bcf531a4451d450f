// Joining a name to a folder, the same on every platform once the backend
// has said what its separators are.
#include "platform/path_rules.h"

namespace platform::path {

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string out;
  out.reserve(folder.size() + 1 + name.size());
  out.append(folder);
  if (!folder.empty() && !IsSeparator(folder.back())) out.push_back(Separator());
  out.append(name);
  return out;
}

}  // namespace platform::path
