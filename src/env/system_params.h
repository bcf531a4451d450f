// The device and environment values every event carries: a table from
// report key to provider, built when the module loads.
#ifndef TALLYHAWK_ENV_SYSTEM_PARAMS_H
#define TALLYHAWK_ENV_SYSTEM_PARAMS_H

#include <map>
#include <string>
#include <vector>

#include "platform/collate.h"
#include "tallyhawk/com.h"

// Writes fresh copies of its report key and value (caller frees both);
// writes nothing when either out-parameter is missing.
using SystemParamProvider = HRESULT (*)(BSTR* name, BSTR* value);
using SystemParamTable = std::map<std::u16string, SystemParamProvider, platform::CollateLess>;

// The process's table. Providers run on the worker thread only.
const SystemParamTable& systemParamTable();

// The same keys in the same order, each with the value its provider would
// copy out, written as UTF-8 without the BSTRs: what composition reads per
// event. A kept value is converted once, when it is found.
struct SystemValueRow {
  std::string key;                   // UTF-8
  void (*write)(std::string& out);  // replaces `out`; worker thread only
};
const std::vector<SystemValueRow>& systemValueRows();

#endif
