// A host that loads the Windows module, asks it for both objects, frees the
// library and checks that the module stays mapped, and that its version
// resource reads back from the module's own file.
// Usage: pin_host <path of tallyhawk.dll> <expected version a.b.c.d>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "pin_host: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: pin_host DLL VERSION");
  const HMODULE module = LoadLibraryW(argv[1]);
  if (!module) return Fail("the module does not load");
  using Entry = void* (*)();
  const auto reporter = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "Ko_GetTallyhawk")));
  const auto manager =
      reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "Ko_GetReportWindowMgr")));
  if (!reporter || !manager) return Fail("an entry point is missing");
  if (!reporter() || !manager()) return Fail("an entry point gives no object");
  if (GetProcAddress(module, "SysAllocString")) return Fail("the module exports its own SysAllocString");

  wchar_t path[MAX_PATH] = {};
  if (GetModuleFileNameW(module, path, MAX_PATH) == 0) return Fail("no module file name");
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  std::vector<unsigned char> block(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
    return Fail("no version resource in the module's file");
  wchar_t version[64];
  std::swprintf(version, 64, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  if (std::wcscmp(version, argv[2]) != 0) return Fail("the version resource holds another version");

  for (int i = 0; i < 4; ++i) FreeLibrary(module);
  if (GetModuleHandleW(argv[1]) != module) return Fail("FreeLibrary unmapped the module");
  std::puts("pin_host: module pinned, version resource read back");
  return 0;
}
