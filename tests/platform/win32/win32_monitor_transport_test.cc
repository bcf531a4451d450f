// The inspection transport across two processes: WM_COPYDATA reaches a
// receiving window of another process with its tag and text, a missing
// window is told apart, a window whose thread never reads is given up
// within the send bound, and a window of another user (or one whose user
// cannot be read) gets nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/monitor_transport.h"
#include "platform/win32/window_transport.h"
#include "support/child_process.h"
#include "tallyhawk/monitor.h"

namespace platform {
namespace {

constexpr char16_t kClass[] = u"TallyhawkTestInspector";
constexpr char16_t kTitle[] = u"TallyhawkTestInspector_Title";

constexpr char kClass8[] = "TallyhawkTestInspector";
constexpr char kTitle8[] = "TallyhawkTestInspector_Title";

// The receiving peer program on this class and title, in `mode`.
class Peer : public test_support::ChildProcess {
 public:
  explicit Peer(const std::string& mode)
      : ChildProcess({test_support::ToolPath("TALLYHAWK_INSPECTION_PEER"), kClass8, kTitle8, mode}) {}
};

TEST(Win32InspectionTransport, ReachesAWindowOfAnotherProcess) {
  Peer peer("2");
  ASSERT_TRUE(peer.Started()) << "TALLYHAWK_INSPECTION_PEER names the peer program";
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  EXPECT_EQ(transport.Send(kClass, kTitle, tallyhawk::inspection::kDataTag, "eventcode=zr_vst&a=1&"),
            InspectionSendResult::kSent);
  EXPECT_EQ(transport.Send(kClass, kTitle, 7, "caf\xc3\xa9"), InspectionSendResult::kSent);
  EXPECT_EQ(peer.ReadLine(), "10001 eventcode=zr_vst&a=1&");
  EXPECT_EQ(peer.ReadLine(), "7 caf\xc3\xa9");
}

TEST(Win32InspectionTransport, NoWindowWithThatClassAndTitle) {
  Peer peer("1");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  EXPECT_EQ(transport.Send(kClass, u"another title", 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"AnotherClass", kTitle, 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"", u"", 1, "x"), InspectionSendResult::kNoWindow);
}

TEST(Win32InspectionTransport, WindowThatNeverReadsIsGivenUpWithinTheBound) {
  Peer peer("hang");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport.Send(kClass, kTitle, 1, "x"), InspectionSendResult::kDropped);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bound is 10 ms; a loaded machine adds scheduling delay, never a wait
  // for the peer.
  EXPECT_LT(waited, std::chrono::seconds(2));
  peer.Kill();  // it never reads the WM_CLOSE that would end it
}

// The system's account calls with one fault at a time: a step the system
// refuses, or the peer's token naming another user (its SID with the last
// part changed, as another account of the same machine). Counts the handles
// it opens and closes.
struct FakeAccounts {
  enum class Fault { kNone, kOtherUser, kNoProcessId, kOpenProcess, kOpenPeerToken, kPeerTokenUser, kOwnTokenUser };
  static inline Fault fault = Fault::kNone;
  static inline HANDLE peerToken = nullptr;
  static inline int open = 0;

  static win32::AccountFunctions Functions() {
    return win32::AccountFunctions{&WindowProcess, &Process, &Token, &TokenInformation, &::EqualSid, &Close};
  }
  static DWORD WINAPI WindowProcess(HWND window, DWORD* processId) {
    const DWORD thread = GetWindowThreadProcessId(window, processId);
    if (fault == Fault::kNoProcessId) *processId = 0;
    return thread;
  }
  static HANDLE WINAPI Process(DWORD access, BOOL inherit, DWORD processId) {
    if (fault == Fault::kOpenProcess) return Refused<HANDLE>(nullptr);
    const HANDLE process = OpenProcess(access, inherit, processId);
    open += process != nullptr;
    return process;
  }
  static BOOL WINAPI Token(HANDLE process, DWORD access, HANDLE* token) {
    const bool peer = process != GetCurrentProcess();
    if (peer && fault == Fault::kOpenPeerToken) return Refused(FALSE);
    const BOOL opened = OpenProcessToken(process, access, token);
    if (opened && peer) peerToken = *token;
    open += opened != FALSE;
    return opened;
  }
  static BOOL WINAPI TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* buffer, DWORD size,
                                      DWORD* needed) {
    const bool peer = token == peerToken;
    if ((peer && fault == Fault::kPeerTokenUser) || (!peer && fault == Fault::kOwnTokenUser)) return Refused(FALSE);
    const BOOL got = GetTokenInformation(token, kind, buffer, size, needed);
    if (got && buffer && peer && fault == Fault::kOtherUser) {
      const PSID sid = static_cast<TOKEN_USER*>(buffer)->User.Sid;
      *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1) += 1;
    }
    return got;
  }
  // A closed handle's value may come back for the next token.
  static BOOL WINAPI Close(HANDLE handle) {
    if (handle == peerToken) peerToken = nullptr;
    --open;
    return CloseHandle(handle);
  }
  template <typename T>
  static T Refused(T result) {
    SetLastError(ERROR_ACCESS_DENIED);
    return result;
  }
};

// Each fault leaves the window without the message (the peer's first line
// is the one the same user's send brings afterwards) and no handle open.
TEST(Win32InspectionTransport, OnlyAWindowOfTheSameUserGetsTheMessage) {
  using Fault = FakeAccounts::Fault;
  Peer peer("1");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  const std::unique_ptr<InspectionTransport> transport = win32::MakeWindowTransport(FakeAccounts::Functions());
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case refused[] = {{"another user's process", Fault::kOtherUser},
                          {"no process for the window", Fault::kNoProcessId},
                          {"process cannot be opened", Fault::kOpenProcess},
                          {"its token cannot be opened", Fault::kOpenPeerToken},
                          {"its user cannot be read", Fault::kPeerTokenUser},
                          {"our own user cannot be read", Fault::kOwnTokenUser}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    FakeAccounts::fault = c.fault;
    EXPECT_EQ(transport->Send(kClass, kTitle, 1, c.name), InspectionSendResult::kNoWindow);
    EXPECT_EQ(FakeAccounts::open, 0) << "every handle opened is closed";
  }
  FakeAccounts::fault = Fault::kNone;
  EXPECT_EQ(transport->Send(kClass, kTitle, 2, "same user"), InspectionSendResult::kSent);
  EXPECT_EQ(FakeAccounts::open, 0);
  EXPECT_EQ(peer.ReadLine(), "2 same user");
}

}  // namespace
}  // namespace platform
