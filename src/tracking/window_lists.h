// Membership of a window name in a host-supplied window list. A list names
// windows between ";" separators with one ";" before the first name and one
// after the last (";main;player;"); a name belongs to the list when
// ";name;" occurs in it.
#ifndef TALLYHAWK_TRACKING_WINDOW_LISTS_H
#define TALLYHAWK_TRACKING_WINDOW_LISTS_H

#include <string>

#include "tallyhawk/host.h"

namespace window_lists {

// Whether ";name;" occurs in `list`.
bool ListNames(const std::u16string& list, const std::u16string& name);

// Asks `provider` for its list anew and tests the name against it. False for
// a null provider or an absent list. The provider is not owned.
bool ProviderListsName(IStringProvider* provider, const std::u16string& name);

}  // namespace window_lists

#endif
