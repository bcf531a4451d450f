// Four-part file versions, read from the file itself by the platform.
#include <cstdio>

#include "env/system_info.h"
#include "platform/system_info.h"

namespace env {

bool GetFileVersion(const std::u16string& path, uint32_t& mostSignificant,
                    uint32_t& leastSignificant) {
  mostSignificant = 0;
  leastSignificant = 0;
  const std::optional<platform::FileVersionWords> words =
      platform::GetSystemInfo().GetFileVersion(path);
  if (!words) return false;
  mostSignificant = words->mostSignificant;
  leastSignificant = words->leastSignificant;
  return true;
}

// The open-for-reading check and the version are one platform question.
std::u16string GetFileVersionString(const std::u16string& path) {
  if (path.empty()) return std::u16string();
  const std::optional<platform::FileVersionWords> words =
      platform::GetSystemInfo().GetReadableFileVersion(path);
  if (!words) return std::u16string();
  const uint32_t ms = words->mostSignificant, ls = words->leastSignificant;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF,
                                   ls >> 16, ls & 0xFFFF);
  return std::u16string(text, text + length);
}

}  // namespace env
