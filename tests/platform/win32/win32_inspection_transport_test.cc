// The inspection transport across two processes: WM_COPYDATA reaches a
// receiving window of another process with its tag and text, a missing
// window is told apart, and a window whose thread never reads is given up
// within the send bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/inspection_transport.h"
#include "support/win32/child_process.h"
#include "tallyhawk/inspection.h"

namespace platform {
namespace {

constexpr char16_t kClass[] = u"TallyhawkTestInspector";
constexpr char16_t kTitle[] = u"TallyhawkTestInspector_Title";

// The receiving peer program on this class and title, in `mode`.
test_support::ChildProcess StartPeer(const std::u16string& mode) {
  const char* program = std::getenv("TALLYHAWK_INSPECTION_PEER");
  return test_support::ChildProcess(program ? program : "", kClass + std::u16string(u" ") + kTitle + u" " + mode);
}

TEST(Win32InspectionTransport, ReachesAWindowOfAnotherProcess) {
  test_support::ChildProcess peer = StartPeer(u"2");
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
  test_support::ChildProcess peer = StartPeer(u"1");
  ASSERT_TRUE(peer.Started());
  ASSERT_EQ(peer.ReadLine(), "ready");
  InspectionTransport& transport = GetInspectionTransport();
  EXPECT_EQ(transport.Send(kClass, u"another title", 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"AnotherClass", kTitle, 1, "x"), InspectionSendResult::kNoWindow);
  EXPECT_EQ(transport.Send(u"", u"", 1, "x"), InspectionSendResult::kNoWindow);
}

TEST(Win32InspectionTransport, WindowThatNeverReadsIsGivenUpWithinTheBound) {
  test_support::ChildProcess peer = StartPeer(u"hang");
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
