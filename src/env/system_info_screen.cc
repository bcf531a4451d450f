// Primary screen size and scaling, kept once found. "No screen" (either
// size missing) is the fallback "0 * 0", asked again at the next request.
#include <cstdio>

#include "env/system_info.h"
#include "platform/system_info.h"

namespace env {

std::u16string GetScreenResolution() {
  std::u16string& resolution = State().screenResolution;
  if (!resolution.empty()) return resolution;
  const platform::ScreenSize size = platform::GetSystemInfo().GetScreenSize();
  if (size.width <= 0 || size.height <= 0) return std::u16string(kNoScreen);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%d * %d", static_cast<int>(size.width),
                                   static_cast<int>(size.height));
  resolution.assign(text, text + length);
  return resolution;
}

int32_t GetDpiPercent() {
  int32_t& percent = State().dpiPercent;
  if (percent == 0) {
    const int64_t dpi = platform::GetSystemInfo().GetLogicalDpiY();
    percent = static_cast<int32_t>(dpi * 100 / 96);
  }
  return percent;
}

}  // namespace env
