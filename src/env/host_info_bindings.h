// Report keys bound to the getters of the host-information object, in the
// form RegisterParamCallback takes. The reporter never reads them; a host
// (or the simulator) registers the rows it wants.
#ifndef TALLYHAWK_ENV_HOST_INFO_BINDINGS_H
#define TALLYHAWK_ENV_HOST_INFO_BINDINGS_H

#include <map>
#include <string>

#include "platform/collate.h"
#include "tallyhawk/host.h"

using ParamBindings = std::map<std::u16string, ParamCallback, platform::CollateLess>;

// Launch values: channel, call type/from/extra, cold start, ids, device.
const ParamBindings& launchParamBindings();
// Account values: keys, open ids, main login, user id, membership.
const ParamBindings& accountParamBindings();

#endif
