// The same-user check over its table of system calls: both processes' user
// SIDs are read from their tokens and compared.
#include "platform/win32/same_user.h"

#include <vector>

namespace platform::win32 {
namespace {

// A handle closed through the table when the check ends, whichever way.
class Owned {
 public:
  Owned(const AccountFunctions& functions, HANDLE handle) : functions_(functions), handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (handle_) functions_.closeHandle(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  const AccountFunctions& functions_;
  HANDLE handle_;
};

// The TOKEN_USER bytes of a process's token; empty on any failure.
std::vector<unsigned char> TokenUserOf(const AccountFunctions& functions, HANDLE process) {
  HANDLE rawToken = nullptr;
  if (!functions.openProcessToken(process, TOKEN_QUERY, &rawToken)) return {};
  const Owned token(functions, rawToken);
  DWORD size = 0;
  functions.tokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size < sizeof(TOKEN_USER)) return {};
  std::vector<unsigned char> buffer(size);
  if (!functions.tokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  return buffer;
}

PSID SidOf(std::vector<unsigned char>& tokenUser) { return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid; }

}  // namespace

AccountFunctions SystemAccountFunctions() {
  return AccountFunctions{&::GetWindowThreadProcessId, &::OpenProcess, &::OpenProcessToken,
                          &::GetTokenInformation,      &::EqualSid,    &::CloseHandle};
}

bool RunsAsSameUser(HWND window, const AccountFunctions& functions) {
  DWORD processId = 0;
  functions.windowProcess(window, &processId);
  if (processId == 0) return false;
  const Owned peer(functions, functions.openProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!peer.Get()) return false;
  std::vector<unsigned char> theirs = TokenUserOf(functions, peer.Get());
  std::vector<unsigned char> ours = TokenUserOf(functions, GetCurrentProcess());
  return !theirs.empty() && !ours.empty() && functions.equalSid(SidOf(theirs), SidOf(ours));
}

}  // namespace platform::win32
