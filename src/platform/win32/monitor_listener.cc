// The inspection window on Windows: a hidden top-level window with the
// inspector's class and title (FindWindowW does not see message-only
// windows), whose WM_COPYDATA messages Receive hands out. The window
// belongs to the thread that opened it; that thread receives.
#include "platform/monitor_listener.h"

#include <windows.h>

#include <atomic>
#include <deque>

#include "platform/text.h"
#include "platform/win32/wide.h"
#include "tallyhawk/monitor.h"

namespace platform {
namespace {

// Posted by Interrupt to wake a Receive that waits for messages.
constexpr UINT kWakeMessage = WM_APP + 1;

// What the window procedure fills: the texts of the messages taken.
// Touched by the window's thread only.
struct Inbox {
  std::deque<std::string> received;
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    auto* inbox = reinterpret_cast<Inbox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!inbox || !data || data->dwData != tallyhawk::inspection::kDataTag || (data->cbData && !data->lpData))
      return FALSE;
    try {
      inbox->received.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
    } catch (...) {
      return FALSE;
    }
    return TRUE;
  }
  // A request to close (taskkill without /F) ends Receive as Interrupt does;
  // the window stays until Close.
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The window, its class and what it has taken; `window` is null while closed.
struct InspectionListener::State {
  std::u16string windowClass;
  std::atomic<HWND> window{nullptr};
  Inbox inbox;
  std::atomic<bool> interrupted{false};
  std::string location;
};

InspectionListener::InspectionListener() : state_(std::make_unique<State>()) {}

InspectionListener::~InspectionListener() { Close(); }

const std::string& InspectionListener::Location() const { return state_->location; }

InspectionListener::OpenResult InspectionListener::Open(std::u16string_view windowClass,
                                                        std::u16string_view windowTitle) {
  State& state = *state_;
  Close();
  if (!win32::NamesAFile(windowClass) || !win32::NamesAFile(windowTitle)) return OpenResult::kNoPlace;
  const std::u16string title(windowTitle);
  state.windowClass = std::u16string(windowClass);
  state.location = "window \"" + Utf16ToUtf8(title) + "\"";
  if (FindWindowW(win32::Wide(state.windowClass), win32::Wide(title))) return OpenResult::kAlreadyListening;
  WNDCLASSEXW registration{};
  registration.cbSize = sizeof(registration);
  registration.lpfnWndProc = &WindowProc;
  registration.hInstance = GetModuleHandleW(nullptr);
  registration.lpszClassName = win32::Wide(state.windowClass);
  if (!RegisterClassExW(&registration) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return OpenResult::kFailed;
  const HWND window = CreateWindowExW(0, win32::Wide(state.windowClass), win32::Wide(title), WS_OVERLAPPED, 0, 0, 0,
                                      0, nullptr, nullptr, registration.hInstance, nullptr);
  if (!window) {
    UnregisterClassW(win32::Wide(state.windowClass), registration.hInstance);
    return OpenResult::kFailed;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state.inbox));
  state.interrupted.store(false);
  state.window.store(window);
  return OpenResult::kListening;
}

bool InspectionListener::Receive(std::string* text) {
  State& state = *state_;
  if (!state.window.load()) return false;
  std::deque<std::string>& received = state.inbox.received;
  for (;;) {
    if (state.interrupted.load()) return false;
    if (!received.empty()) {
      *text = std::move(received.front());
      received.pop_front();
      return true;
    }
    // WM_COPYDATA is a sent message: peeking runs the window procedure for
    // it without returning it, so the inbox is checked after each pass.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return false;
      DispatchMessageW(&message);
    }
    if (!received.empty() || state.interrupted.load()) continue;
    if (MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_FAILED)
      return false;
  }
}

void InspectionListener::Interrupt() {
  State& state = *state_;
  state.interrupted.store(true);
  if (const HWND window = state.window.load()) PostMessageW(window, kWakeMessage, 0, 0);
}

void InspectionListener::Close() {
  State& state = *state_;
  const HWND window = state.window.exchange(nullptr);
  if (!window) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  UnregisterClassW(win32::Wide(state.windowClass), GetModuleHandleW(nullptr));
  state.inbox.received.clear();
}

}  // namespace platform
