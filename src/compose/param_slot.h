// Writing into an event's key/value set without allocating anew per event:
// the pairs of a finished event, with their key and value storage, are kept
// per worker thread and reused by the next event's pairs.
#ifndef TALLYHAWK_COMPOSE_PARAM_SLOT_H
#define TALLYHAWK_COMPOSE_PARAM_SLOT_H

#include <string>
#include <string_view>

#include "compose/param_map.h"

namespace compose {

// Gives `params`, when it has no storage, this thread's spare pairs.
void AdoptSpares(ParamMap& params);

// The value of `key` in `params`, inserted (empty) when absent; the caller
// overwrites it, which replaces as insert_or_assign does.
std::string& Slot(ParamMap& params, std::string_view key);

// Empties `params`, keeping a bounded number of its pairs for this
// thread's next Slot calls; large strings are freed, not kept.
void Recycle(ParamMap& params);

}  // namespace compose

#endif
