// The Windows loader: LoadLibraryW on the wide form of the first argument,
// then GetProcAddress for each entry point.
#include "module_entries.h"

#include <shellapi.h>

#include <cstdio>

namespace {

template <typename Entry>
bool Find(HMODULE module, const char* name, Entry* entry) {
  *entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!*entry) std::fprintf(stderr, "abi_host: the module does not export %s\n", name);
  return *entry != nullptr;
}

}  // namespace

bool LoadModuleEntries(int, char**, ModuleEntries* entries) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count < 2) {
    std::fprintf(stderr, "abi_host: usage: abi_host MODULE\n");
    return false;
  }
  const HMODULE module = LoadLibraryW(arguments[1]);
  LocalFree(arguments);
  if (!module) {
    std::fprintf(stderr, "abi_host: the module does not load (error %lu)\n", GetLastError());
    return false;
  }
  return Find(module, "Ko_GetTallyhawk", &entries->getTallyhawk) &&
         Find(module, "Ko_GetReportWindowMgr", &entries->getReportWindowMgr);
}
