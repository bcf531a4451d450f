// The Windows file system: the roaming application-data folder
// (SHGetFolderPathW, created when missing), directory tests and creation,
// and the files of the executable and of this module (GetModuleFileNameW).
// Paths stay UTF-16 throughout.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/backend.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// The full file name of `module` (null: the executable); "" on failure.
std::u16string ModuleFileName(HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::u16string();
    if (length < buffer.size()) return win32::FromWide(buffer.data(), length);
    if (buffer.size() >= 32768) return std::u16string();
    buffer.resize(buffer.size() * 2);
  }
}

void ModuleAnchor() {}

// The module that holds this code: the DLL, or the executable when the code
// is linked into it.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module))
    return nullptr;
  return module;
}

class Win32Files : public Files {
 public:
  std::u16string ConfigFolder() override {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
      return std::u16string();
    return win32::FromWide(folder);
  }

  bool IsDirectory(const std::u16string& path) override {
    if (!win32::NamesAFile(path)) return false;
    const DWORD attributes = GetFileAttributesW(win32::Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool MakeDirectory(const std::u16string& path) override {
    return win32::NamesAFile(path) && CreateDirectoryW(win32::Wide(path), nullptr) != 0;
  }

  bool CanOpenForRead(const std::u16string& path) override {
    if (!win32::NamesAFile(path)) return false;
    const HANDLE file = CreateFileW(win32::Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  std::u16string ExecutablePath() override { return ModuleFileName(nullptr); }

  std::u16string ModulePath() override {
    const HMODULE module = OwnModule();
    return module ? ModuleFileName(module) : ExecutablePath();
  }
};

}  // namespace

Files& SystemFiles() {
  static Win32Files files;
  return files;
}

}  // namespace platform
