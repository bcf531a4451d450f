// The inspection transport on Windows: WM_COPYDATA to the inspector's
// window, found by class and title, sent with SendMessageTimeoutW under the
// send bound and SMTO_ABORTIFHUNG. Only a window whose process runs as the
// same user gets the message.
#include "platform/inspection_transport.h"

#include <windows.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/wide.h"
#include "tallyhawk/inspection.h"

namespace platform {
namespace {

// Closes a handle when the check ends, whichever way.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process token, as raw TOKEN_USER bytes; empty on failure.
std::vector<unsigned char> TokenUserOf(HANDLE process) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) return {};
  const Handle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  return buffer;
}

PSID SidOf(std::vector<unsigned char>& tokenUser) {
  return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

// True when the window's process runs as the user this process runs as.
bool RunsAsSameUser(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == 0) return false;
  const Handle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!peer) return false;
  std::vector<unsigned char> theirs = TokenUserOf(peer.get());
  std::vector<unsigned char> ours = TokenUserOf(GetCurrentProcess());
  return !theirs.empty() && !ours.empty() && EqualSid(SidOf(theirs), SidOf(ours));
}

class Win32InspectionTransport : public InspectionTransport {
 public:
  InspectionSendResult Send(std::u16string_view windowClass, std::u16string_view windowTitle,
                            uint32_t dataTag, std::string_view message) override {
    if (!win32::NamesAFile(windowClass) || !win32::NamesAFile(windowTitle))
      return InspectionSendResult::kNoWindow;
    const std::u16string className(windowClass);
    const std::u16string title(windowTitle);
    const HWND window = FindWindowW(win32::Wide(className), win32::Wide(title));
    if (!window || !RunsAsSameUser(window)) return InspectionSendResult::kNoWindow;
    if (message.size() > std::numeric_limits<DWORD>::max()) return InspectionSendResult::kDropped;
    COPYDATASTRUCT data{};
    data.dwData = dataTag;
    data.cbData = static_cast<DWORD>(message.size());
    data.lpData = const_cast<char*>(message.data());
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             tallyhawk::inspection::kSendBoundMs, &answer))
      return IsWindow(window) ? InspectionSendResult::kDropped : InspectionSendResult::kNoWindow;
    return InspectionSendResult::kSent;
  }
};

}  // namespace

InspectionTransport& SystemInspectionTransport() {
  static Win32InspectionTransport transport;
  return transport;
}

}  // namespace platform
