// Screen size and logical DPI from the X display named by $DISPLAY. libX11
// is loaded at run time and stays loaded; without it, or without a display,
// every value is 0. The display is opened and closed within one call.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/posix/system_info_sources.h"

namespace platform::posix {
namespace {

struct XDisplay;

struct X11Api {
  XDisplay* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(XDisplay*) = nullptr;
  int (*defaultScreen)(XDisplay*) = nullptr;
  int (*displayWidth)(XDisplay*, int) = nullptr;
  int (*displayHeight)(XDisplay*, int) = nullptr;
  int (*displayHeightMm)(XDisplay*, int) = nullptr;
  char* (*resourceManagerString)(XDisplay*) = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

// Null when libX11 or one of its functions is missing.
const X11Api* LoadX11() {
  static std::once_flag once;
  static X11Api api;
  static bool complete = false;
  std::call_once(once, [] {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    complete = Bind(library, "XOpenDisplay", api.openDisplay) &&
               Bind(library, "XCloseDisplay", api.closeDisplay) &&
               Bind(library, "XDefaultScreen", api.defaultScreen) &&
               Bind(library, "XDisplayWidth", api.displayWidth) &&
               Bind(library, "XDisplayHeight", api.displayHeight) &&
               Bind(library, "XDisplayHeightMM", api.displayHeightMm) &&
               Bind(library, "XResourceManagerString", api.resourceManagerString);
  });
  return complete ? &api : nullptr;
}

int32_t DpiFromSize(int heightPixels, int heightMm) {
  if (heightPixels <= 0 || heightMm <= 0) return 0;
  return static_cast<int32_t>(std::lround(heightPixels * 25.4 / heightMm));
}

}  // namespace

int32_t DpiFromResources(std::string_view resources) {
  static constexpr std::string_view kName = "Xft.dpi:";
  size_t at = 0;
  while (at < resources.size()) {
    size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    const std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    const std::string value(line.substr(kName.size()));
    char* rest = nullptr;
    const double dpi = std::strtod(value.c_str(), &rest);
    if (rest == value.c_str() || !std::isfinite(dpi) || dpi < 1 || dpi > 10000) return 0;
    return static_cast<int32_t>(std::lround(dpi));
  }
  return 0;
}

ScreenValues ReadDisplayScreen() {
  const X11Api* x = LoadX11();
  if (!x) return {};
  XDisplay* display = x->openDisplay(nullptr);
  if (!display) return {};
  const int screen = x->defaultScreen(display);
  ScreenValues values{x->displayWidth(display, screen), x->displayHeight(display, screen), 0};
  const char* resources = x->resourceManagerString(display);
  if (resources) values.dpiY = DpiFromResources(resources);
  if (values.dpiY == 0) values.dpiY = DpiFromSize(values.height, x->displayHeightMm(display, screen));
  x->closeDisplay(display);
  return values;
}

}  // namespace platform::posix
