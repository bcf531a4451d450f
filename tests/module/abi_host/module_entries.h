// The module's two entry points as a host that loads it by path finds them:
// each platform's loader sits in its backend folder beside this file.
#ifndef TALLYHAWK_TESTS_MODULE_ABI_HOST_MODULE_ENTRIES_H
#define TALLYHAWK_TESTS_MODULE_ABI_HOST_MODULE_ENTRIES_H

#include <tallyhawk/tallyhawk.h>

struct ModuleEntries {
  ITallyhawk* (*getTallyhawk)();
  IReportWindowMgr* (*getReportWindowMgr)();
};

// Loads the module named by the program's first argument and looks up both
// entry points; false, with a line on stderr, when either step fails. The
// module stays loaded.
bool LoadModuleEntries(int argc, char** argv, ModuleEntries* entries);

#endif
