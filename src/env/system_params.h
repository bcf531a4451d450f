// The device and environment values every event carries: a table from
// report key to provider, built when the module loads.
#ifndef TALLYHAWK_ENV_SYSTEM_PARAMS_H
#define TALLYHAWK_ENV_SYSTEM_PARAMS_H

#include <map>
#include <string>

#include "platform/collate.h"
#include "tallyhawk/com.h"

// Writes fresh copies of its report key and value (caller frees both);
// writes nothing when either out-parameter is missing.
using SystemParamProvider = HRESULT (*)(BSTR* name, BSTR* value);
using SystemParamTable = std::map<std::u16string, SystemParamProvider, platform::CollateLess>;

// The process's table. Providers run on the worker thread only.
const SystemParamTable& systemParamTable();

#endif
