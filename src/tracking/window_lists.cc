// Window-list membership tests against the host's string providers.
#include "tracking/window_lists.h"

#include "platform/bstr.h"

namespace window_lists {

bool ListNames(const std::u16string& list, const std::u16string& name) {
  // Separators on both sides make only whole entries match: `play` becomes `;play;`, which
  // `;main;player;` does not contain. An empty name searches for `;;`.
  const std::u16string needle = u";" + name + u";";
  return list.find(needle) != std::u16string::npos;
}

bool ProviderListsName(IStringProvider* provider, const std::u16string& name) {
  if (!provider) return false;
  platform::BstrHolder list;
  provider->GetValue(list.Out());
  return ListNames(list.ValueOrEmpty(), name);
}

}  // namespace window_lists
