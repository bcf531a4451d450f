// The Windows SystemInfo: the
// version numbers from ntdll (RtlGetVersion, RtlGetNtVersionNumbers, looked
// up at run time), GetNativeSystemInfo, the primary screen from
// GetSystemMetrics and GetDeviceCaps, version resources and the wireless
// service.
#include <windows.h>

#include <vector>

#include "platform/backend.h"

#include "platform/win32/wide.h"
#include "platform/win32/wlan.h"

namespace platform {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using RtlGetNtVersionNumbersFn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);

// Looks a function up in ntdll.dll by name. Windows maps ntdll into every process, so
// GetModuleHandleW finds it without loading it and there is no reference to release. The cast
// checks nothing: F must match the export's real signature and calling convention. A missing
// export gives null, which callers test before they call.
template <typename F>
F NtdllFunction(const char* name) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

// Releases the screen's device context when the query ends.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  // A copy would release the same device context twice.
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

class Win32SystemInfo : public SystemInfo {
 public:
  std::optional<OsVersion> GetOsVersion() override {
    const auto getVersion = NtdllFunction<RtlGetVersionFn>("RtlGetVersion");
    if (!getVersion) return std::nullopt;
    OSVERSIONINFOEXW info{};
    // The size must be set before the call: it tells RtlGetVersion that this is the extended
    // structure, the one that has wProductType.
    info.dwOSVersionInfoSize = sizeof(info);
    // The result is an NTSTATUS, where 0 means success.
    if (getVersion(&info) != 0) return std::nullopt;
    return OsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.dwPlatformId,
                     info.wProductType};
  }

  // The call returns no status, so a missing export is the only failure seen here. The build
  // number is passed on as received, with no bits masked off.
  std::optional<KernelVersionNumbers> GetKernelVersionNumbers() override {
    const auto getNumbers = NtdllFunction<RtlGetNtVersionNumbersFn>("RtlGetNtVersionNumbers");
    if (!getNumbers) return std::nullopt;
    KernelVersionNumbers numbers;
    DWORD major = 0, minor = 0, build = 0;
    getNumbers(&major, &minor, &build);
    numbers.major = major;
    numbers.minor = minor;
    numbers.build = build;
    return numbers;
  }

  std::optional<uint16_t> GetNativeArchitecture() override {
    SYSTEM_INFO info{};
    // Under WOW64 a 32-bit process gets the machine's architecture here, where GetSystemInfo would
    // describe the emulated one.
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture;
  }

  ScreenSize GetScreenSize() override {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) return ScreenSize{};
    return ScreenSize{width, height};
  }

  int32_t GetLogicalDpiY() override {
    const ScreenDc dc;
    return dc.Get() ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 0;
  }

  std::u16string SystemDirectory() override {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // On success the length leaves out the terminating NUL; when the buffer is too small it is the
    // size needed, so a value of MAX_PATH or more means the folder was not written.
    if (length == 0 || length >= MAX_PATH) return std::u16string();
    return win32::FromWide(folder, length);
  }

  std::optional<FileVersionWords> GetFileVersion(const std::u16string& path) override {
    if (!win32::NamesAFile(path)) return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(win32::Wide(path), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(win32::Wide(path), 0, size, block.data())) return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\\" is the fixed version record. The pointer leads into `block`, so its
    // words are copied out before `block` goes.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length == 0 || !fixed)
      return std::nullopt;
    // Each word packs two parts, high half first: an MS word of 0x000A0001 stands for 10.1.
    return FileVersionWords{fixed->dwFileVersionMS, fixed->dwFileVersionLS};
  }

  std::unique_ptr<WirelessService> LoadWirelessService() override { return win32::LoadWlanService(); }
};

}  // namespace

SystemInfo& SystemSystemInfo() {
  static Win32SystemInfo info;
  return info;
}

}  // namespace platform
