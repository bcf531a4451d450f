// The POSIX loader: dlopen on the first argument, then dlsym for each entry
// point. The program also links the module for the BSTR allocator that the
// module exports on this platform; dlopen of the same file gives that copy.
#include "module_entries.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

template <typename Entry>
bool Find(void* module, const char* name, Entry* entry) {
  *entry = reinterpret_cast<Entry>(dlsym(module, name));
  if (!*entry) std::fprintf(stderr, "abi_host: the module does not export %s\n", name);
  return *entry != nullptr;
}

}  // namespace

bool LoadModuleEntries(int argc, char** argv, ModuleEntries* entries) {
  if (argc < 2) {
    std::fprintf(stderr, "abi_host: usage: abi_host MODULE\n");
    return false;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "abi_host: the module does not load: %s\n", dlerror());
    return false;
  }
  return Find(module, "Ko_GetTallyhawk", &entries->getTallyhawk) &&
         Find(module, "Ko_GetReportWindowMgr", &entries->getReportWindowMgr);
}
