// The inspection window on Windows: a hidden top-level window with the
// inspector's class and title (FindWindowW does not see message-only
// windows), whose WM_COPYDATA messages Receive hands out. The window
// belongs to the thread that opened it; that thread receives.
#include "platform/inspection_listener.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <new>

#include "platform/text.h"
#include "platform/win32/wide.h"
#include "tallyhawk/inspection.h"

namespace platform {

namespace {

// What the window procedure fills: the texts of the messages taken.
// Touched by the window's thread only.
struct Inbox {
  std::deque<std::string> received;
};

// Posted by Interrupt to wake a Receive that waits for messages.
constexpr UINT kWakeMessage = WM_APP + 1;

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
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

struct InspectionListener::Native {
  std::u16string windowClass;
  HWND window = nullptr;
  Inbox inbox;
  std::atomic<bool> interrupted{false};
};

InspectionListener::InspectionListener() = default;

InspectionListener::~InspectionListener() { Close(); }

InspectionListener::OpenResult InspectionListener::Open(std::u16string_view windowClass,
                                                        std::u16string_view windowTitle) {
  Close();
  if (!win32::NamesAFile(windowClass) || !win32::NamesAFile(windowTitle)) return OpenResult::kNoPlace;
  const std::u16string className(windowClass);
  const std::u16string title(windowTitle);
  location_ = "window \"" + Utf16ToUtf8(title) + "\"";
  if (FindWindowW(win32::Wide(className), win32::Wide(title))) return OpenResult::kAlreadyListening;
  std::unique_ptr<Native> native(new (std::nothrow) Native);
  if (!native) return OpenResult::kFailed;
  native->windowClass = className;
  WNDCLASSEXW registration{};
  registration.cbSize = sizeof(registration);
  registration.lpfnWndProc = &WindowProc;
  registration.hInstance = GetModuleHandleW(nullptr);
  registration.lpszClassName = win32::Wide(native->windowClass);
  if (!RegisterClassExW(&registration) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return OpenResult::kFailed;
  native->window = CreateWindowExW(0, win32::Wide(native->windowClass), win32::Wide(title), WS_OVERLAPPED, 0, 0, 0,
                                   0, nullptr, nullptr, registration.hInstance, nullptr);
  if (!native->window) {
    UnregisterClassW(win32::Wide(native->windowClass), registration.hInstance);
    return OpenResult::kFailed;
  }
  SetWindowLongPtrW(native->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&native->inbox));
  native_ = std::move(native);
  return OpenResult::kListening;
}

bool InspectionListener::Receive(std::string* text) {
  if (!native_) return false;
  for (;;) {
    if (native_->interrupted.load()) return false;
    std::deque<std::string>& received = native_->inbox.received;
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
    if (!received.empty() || native_->interrupted.load()) continue;
    if (MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_FAILED)
      return false;
  }
}

void InspectionListener::Interrupt() {
  Native* native = native_.get();
  if (!native) return;
  native->interrupted.store(true);
  PostMessageW(native->window, kWakeMessage, 0, 0);
}

void InspectionListener::Close() {
  if (!native_) return;
  SetWindowLongPtrW(native_->window, GWLP_USERDATA, 0);
  DestroyWindow(native_->window);
  UnregisterClassW(win32::Wide(native_->windowClass), GetModuleHandleW(nullptr));
  native_.reset();
}

}  // namespace platform
