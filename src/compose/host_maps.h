// The reporter's copies of what the host registered: global parameters and
// parameter callbacks.
#ifndef TALLYHAWK_COMPOSE_HOST_MAPS_H
#define TALLYHAWK_COMPOSE_HOST_MAPS_H

#include <map>
#include <string>

#include "platform/collate.h"
#include "tallyhawk/host.h"

// Global parameters, ordered by UTF-16 code units.
using CustomParams = std::map<std::u16string, std::u16string>;
// Parameter callbacks by registration key, in locale-aware key order.
using ParamCallbacks = std::map<std::u16string, ParamCallback, platform::CollateLess>;

#endif
