// The Windows module's entry point. The module pins itself when it is
// loaded (the counterpart of the Linux link's -z nodelete): its worker runs
// for the process's life, so a host's FreeLibrary must never unmap the code
// under it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(instance), &pinned);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
