// The receiving end for the inspection transport test: a hidden top-level
// window with the given class and title (FindWindowW does not see
// message-only windows). Prints "ready", then for each WM_COPYDATA one line
// "<dwData> <text>", and exits after `count` messages or when closed. With "hang" it
// creates the window and never reads a message, as a hung inspector does.
// Usage: monitor_peer CLASS TITLE COUNT|hang
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int remaining = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const std::string text(static_cast<const char*>(data->lpData), data->cbData);
    std::printf("%llu %s\n", static_cast<unsigned long long>(data->dwData), text.c_str());
    std::fflush(stdout);
    if (--remaining == 0) PostQuitMessage(0);
    return TRUE;
  }
  // A WM_CLOSE (how a test asks it to end) destroys the window.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  // Lines end in "\n" alone, as the tests read them on every platform.
  _setmode(_fileno(stdout), _O_BINARY);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = argv[1];
  if (!RegisterClassW(&windowClass)) return 3;
  const HWND window = CreateWindowExW(0, argv[1], argv[2], WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
  if (!window) return 4;
  std::puts("ready");
  std::fflush(stdout);
  if (std::wcscmp(argv[3], L"hang") == 0) {
    Sleep(INFINITE);
    return 0;
  }
  remaining = _wtoi(argv[3]);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  DestroyWindow(window);
  return 0;
}
