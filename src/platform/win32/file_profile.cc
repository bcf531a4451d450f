// The profile facility on the system's own INI calls: GetPrivateProfileIntW,
// GetPrivateProfileStringW and WritePrivateProfileStringW on the real file,
// with the system's semantics.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

constexpr size_t kMaxSystemValueUnits = 65535;

bool NamesAnEntry(const std::u16string& path, const std::u16string& section, const std::u16string& key) {
  return win32::NamesAFile(path) && !section.empty() && !key.empty();
}

class Win32Profile : public Profile {
 public:
  int32_t GetInt(const std::u16string& path, const std::u16string& section, const std::u16string& key,
                 int32_t defaultValue) override {
    if (!NamesAnEntry(path, section, key)) return defaultValue;
    return static_cast<int32_t>(
        GetPrivateProfileIntW(win32::Wide(section), win32::Wide(key), defaultValue, win32::Wide(path)));
  }

  std::u16string GetString(const std::u16string& path, const std::u16string& section, const std::u16string& key,
                           const std::u16string& defaultValue, size_t maxUnits) override {
    if (!NamesAnEntry(path, section, key)) return defaultValue.substr(0, maxUnits);
    // The call writes at most size - 1 units and a NUL; the system's own
    // bound on a profile value caps the buffer.
    std::vector<wchar_t> buffer(std::min<size_t>(maxUnits, kMaxSystemValueUnits) + 1, L'\0');
    const DWORD length = GetPrivateProfileStringW(win32::Wide(section), win32::Wide(key), win32::Wide(defaultValue),
                                                  buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  win32::Wide(path));
    return win32::FromWide(buffer.data(), length);
  }

  // One system write per entry, in order; the first failure stops the rest.
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    if (!win32::NamesAFile(path)) return false;
    for (const Entry& entry : entries) {
      if (!NamesAnEntry(path, entry.section, entry.key)) return false;
      if (!WritePrivateProfileStringW(win32::Wide(entry.section), win32::Wide(entry.key), win32::Wide(entry.value),
                                      win32::Wide(path)))
        return false;
    }
    return true;
  }
};

}  // namespace

Profile& SystemProfile() {
  static Win32Profile profile;
  return profile;
}

}  // namespace platform
