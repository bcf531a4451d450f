// The profile facility on the system's own INI calls: GetPrivateProfileIntW,
// GetPrivateProfileStringW and WritePrivateProfileStringW on the real file,
// with the system's semantics. Files are kept in UTF-16 where a name needs
// it (profile_encoding.h), so every event name is found again as written.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/profile_encoding.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

constexpr size_t kMaxSystemValueUnits = 65535;

// True when some entry holds a character the ANSI code page lacks.
bool NeedsUnicode(const std::vector<Profile::Entry>& entries) {
  for (const Profile::Entry& entry : entries) {
    if (!win32::SurvivesAnsiCodePage(entry.section) || !win32::SurvivesAnsiCodePage(entry.key) ||
        !win32::SurvivesAnsiCodePage(entry.value))
      return true;
  }
  return false;
}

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
  // Before the first, the file is made (or rewritten) in UTF-16 as needed.
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    if (!win32::NamesAFile(path)) return false;
    bool prepared = false;
    for (const Entry& entry : entries) {
      if (!NamesAnEntry(path, entry.section, entry.key)) return false;
      if (!prepared) win32::PrepareProfileFile(path, NeedsUnicode(entries));
      prepared = true;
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
