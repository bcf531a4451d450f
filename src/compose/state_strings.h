// The seven reporter state strings as they stood when an event was posted.
// Immutable once built, so every task posted while none of them changed
// shares one copy.
#ifndef TALLYHAWK_COMPOSE_STATE_STRINGS_H
#define TALLYHAWK_COMPOSE_STATE_STRINGS_H

#include <optional>
#include <string>

struct StateStrings {
  std::optional<std::u16string> userId;
  std::optional<std::u16string> experimentIds;
  std::optional<std::u16string> businessId;
  std::optional<std::u16string> experimentNames;
  std::optional<std::u16string> coldStartStamp;
  std::optional<std::u16string> warmStartStamp;
  std::optional<std::u16string> sessionId;
};

#endif
