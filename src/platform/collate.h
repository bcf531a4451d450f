// Locale-aware string comparison under the user's collation locale, without
// flags. Used for event names and the keys of the parameter tables.
#ifndef TALLYHAWK_PLATFORM_COLLATE_H
#define TALLYHAWK_PLATFORM_COLLATE_H

#include <string>
#include <string_view>

namespace platform {

// Negative, zero or positive as `a` sorts before, equal to or after `b`.
int CollateCompare(std::u16string_view a, std::u16string_view b);

inline bool CollateEqual(std::u16string_view a, std::u16string_view b) {
  return CollateCompare(a, b) == 0;
}

// Orders map keys by CollateCompare.
struct CollateLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return CollateCompare(a, b) < 0;
  }
};

}  // namespace platform

#endif
