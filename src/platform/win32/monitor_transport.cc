// The inspection transport on Windows: WM_COPYDATA to the inspector's
// window, found by class and title, sent with SendMessageTimeoutW under the
// send bound and SMTO_ABORTIFHUNG. Only a window whose process runs as the
// same user gets the message (same_user.h).
#include "platform/monitor_transport.h"

#include <windows.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_transport.h"
#include "tallyhawk/monitor.h"

namespace platform {
namespace {

// Each Send finds the window afresh and keeps no handle between calls, so an inspector may start,
// stop or restart between messages. The account check runs on the handle just found, before any
// data goes to it. The only lasting state is the set of account functions, supplied by the caller
// of MakeWindowTransport or taken from the system for the shared instance.
class Win32InspectionTransport : public InspectionTransport {
 public:
  explicit Win32InspectionTransport(const win32::AccountFunctions& accounts) : accounts_(accounts) {}

  InspectionSendResult Send(std::u16string_view windowClass, std::u16string_view windowTitle,
                            uint32_t dataTag, std::string_view message) override {
    if (!win32::NamesAFile(windowClass) || !win32::NamesAFile(windowTitle))
      return InspectionSendResult::kNoWindow;
    // A view need not end in NUL, which FindWindowW requires; the copies supply it.
    const std::u16string className(windowClass);
    const std::u16string title(windowTitle);
    const HWND window = FindWindowW(win32::Wide(className), win32::Wide(title));
    if (!window || !win32::RunsAsSameUser(window, accounts_)) return InspectionSendResult::kNoWindow;
    // cbData is a DWORD, so a message of 4294967296 bytes would be cast to a length of 0.
    if (message.size() > std::numeric_limits<DWORD>::max()) return InspectionSendResult::kDropped;
    COPYDATASTRUCT data{};
    data.dwData = dataTag;
    data.cbData = static_cast<DWORD>(message.size());
    data.lpData = const_cast<char*>(message.data());
    DWORD_PTR answer = 0;
    // Zero means a timeout or a failed send; IsWindow then tells a window that is still there from
    // one that has gone. The receiver's answer does not affect the result.
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             tallyhawk::inspection::kSendBoundMs, &answer))
      return IsWindow(window) ? InspectionSendResult::kDropped : InspectionSendResult::kNoWindow;
    return InspectionSendResult::kSent;
  }

 private:
  // Held by value, so the constructor's argument need not outlive the transport.
  const win32::AccountFunctions accounts_;
};

}  // namespace

std::unique_ptr<InspectionTransport> win32::MakeWindowTransport(const AccountFunctions& accounts) {
  return std::make_unique<Win32InspectionTransport>(accounts);
}

InspectionTransport& SystemInspectionTransport() {
  static Win32InspectionTransport transport(win32::SystemAccountFunctions());
  return transport;
}

}  // namespace platform
