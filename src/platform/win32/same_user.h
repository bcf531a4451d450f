// The same-user check of the inspection transport: the receiving window's
// process must run as the user this process runs as. Its system calls sit
// in a table, so that a test can stand in for another user's process or a
// query the system refuses (Wine has one user only).
#ifndef TALLYHAWK_PLATFORM_WIN32_SAME_USER_H
#define TALLYHAWK_PLATFORM_WIN32_SAME_USER_H

#include <windows.h>

namespace platform::win32 {

struct AccountFunctions {
  decltype(&::GetWindowThreadProcessId) windowProcess = nullptr;
  decltype(&::OpenProcess) openProcess = nullptr;
  decltype(&::OpenProcessToken) openProcessToken = nullptr;
  decltype(&::GetTokenInformation) tokenInformation = nullptr;
  decltype(&::EqualSid) equalSid = nullptr;
  decltype(&::CloseHandle) closeHandle = nullptr;
};

// The system's own functions.
AccountFunctions SystemAccountFunctions();

// True when the user SID of the window's process (GetWindowThreadProcessId,
// OpenProcess, OpenProcessToken, GetTokenInformation(TokenUser)) equals
// this process's (EqualSid). Fails closed: any step that fails gives false.
// Every handle it opens it closes.
bool RunsAsSameUser(HWND window, const AccountFunctions& functions);

}  // namespace platform::win32

#endif
