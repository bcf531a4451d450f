// The system's own answers, straight from the Win32 calls.
#include "env/win32/system_answers.h"

#include <windows.h>

#include <cstdio>

namespace env_test {

std::string SystemOsVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  const auto getVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!getVersion || getVersion(&info) != 0) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu", info.dwMajorVersion, info.dwMinorVersion,
                info.dwBuildNumber & 0xFFFF);
  return text;
}

std::string SystemResolution() {
  return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " * " + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

int SystemDpiY() {
  const HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace env_test
