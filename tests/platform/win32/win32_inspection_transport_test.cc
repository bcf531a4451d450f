// The inspection transport across two processes: WM_COPYDATA reaches a
// receiving window of another process with its tag and text, a missing
// window is told apart, and a window whose thread never reads is given up
// within the send bound.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/inspection_transport.h"
#include "platform/text.h"
#include "tallyhawk/inspection.h"

namespace platform {
namespace {

// One peer process with its standard output on a pipe; killed when done.
class Peer {
 public:
  Peer(const std::u16string& windowClass, const std::u16string& title, const std::u16string& mode) {
    const char* program = std::getenv("TALLYHAWK_INSPECTION_PEER");
    if (!program) return;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &inherit, 0)) return;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    std::u16string command = u"\"" + Utf8ToUtf16(program) + u"\" " + windowClass + u" " + title + u" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    started_ = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(command.data()), nullptr, nullptr, TRUE, 0,
                              nullptr, nullptr, &startup, &process_);
    CloseHandle(write);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() {
    if (started_) {
      TerminateProcess(process_.hProcess, 0);
      WaitForSingleObject(process_.hProcess, 5000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (read_) CloseHandle(read_);
  }

  bool Started() const { return started_; }

  // The next line of the peer's output, without its line end; "" at its end.
  std::string ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(read_, &c, 1, &got, nullptr) && got == 1) {
      if (c == '\n') break;
      if (c != '\r') line.push_back(c);
    }
    return line;
  }

 private:
  HANDLE read_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

constexpr char16_t kClass[] = u"TallyhawkTestInspector";
constexpr char16_t kTitle[] = u"TallyhawkTestInspector_Title";

TEST(Win32InspectionTransport, ReachesAWindowOfAnotherProcess) {
  Peer peer(kClass, kTitle, u"2");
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
  Peer peer(kClass, kTitle, u"1");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  EXPECT_EQ(transport.Send(kClass, u"another title", 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"AnotherClass", kTitle, 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"", u"", 1, "x"), InspectionSendResult::kNoWindow);
}

TEST(Win32InspectionTransport, WindowThatNeverReadsIsGivenUpWithinTheBound) {
  Peer peer(kClass, kTitle, u"hang");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport.Send(kClass, kTitle, 1, "x"), InspectionSendResult::kDropped);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bound is 10 ms; a loaded machine adds scheduling delay, never a wait
  // for the peer.
  EXPECT_LT(waited, std::chrono::seconds(2));
}

}  // namespace
}  // namespace platform
