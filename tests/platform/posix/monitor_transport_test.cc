// The POSIX inspection transport against a real listener in a fresh private
// runtime directory: framing, naming, who may receive, and the send bound.
#include "platform/monitor_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/monitor_listener.h"
#include "platform/testing/temp_dir.h"
#include "tallyhawk/monitor.h"

namespace {

using platform::InspectionListener;
using platform::InspectionSendResult;
namespace wire = tallyhawk::inspection;

// The UTF-16 spelling of the names that SocketPath() takes from wire::. The two must agree, or the
// path checks would look at a different file from the one the listener uses.
constexpr char16_t kClass[] = u"641B7E16-F084-480C-8601-36BB09E35A6C";
constexpr char16_t kTitle[] = u"641B7E16-F084-480C-8601-36BB09E35A6C_ZRMSGWND";

// Points XDG_RUNTIME_DIR at a fresh 0700 directory for one test.
class RuntimeDirTest : public ::testing::Test {
 protected:
  // The variable can be set only once the directory's path is known, hence the optional. Members
  // are destroyed in reverse order, so the override ends before temp_ is destroyed.
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    runtimeDir_.emplace("XDG_RUNTIME_DIR", dir_);
  }

  std::string SocketPath() const {
    return dir_ + "/" + wire::SocketFileName(wire::kWindowClass, wire::kWindowTitle);
  }
  static InspectionSendResult Send(std::string_view text) {
    return platform::GetInspectionTransport().Send(kClass, kTitle, wire::kDataTag, text);
  }

  // Short, so that the socket path fits a socket address.
  platform::TempDir temp_{"/tmp/thiXXXXXX"};
  std::string dir_;
  std::optional<platform::ScopedEnv> runtimeDir_;
};

TEST_F(RuntimeDirTest, MessageArrivesByteForByte) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  EXPECT_EQ(listener.Location(), SocketPath());
  const std::string text = "eventcode=zr_clck&eid=btn1&pgid=home&";
  // Sending before receiving on one thread works because the datagram waits in the socket's queue
  // until Receive() takes it.
  ASSERT_EQ(Send(text), InspectionSendResult::kSent);
  std::string received;
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, text);
}

TEST_F(RuntimeDirTest, EmptyAndEmbeddedNulTextsSurvive) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  // The explicit length keeps all three bytes; without it the string would end at the NUL and hold
  // just "a".
  const std::string withNul("a\0b", 3);
  ASSERT_EQ(Send(""), InspectionSendResult::kSent);
  ASSERT_EQ(Send(withNul), InspectionSendResult::kSent);
  // Starts non-empty so that receiving the empty message has to clear it.
  std::string received = "x";
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, "");
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, withNul);
}

TEST_F(RuntimeDirTest, NoListenerMeansNoWindow) {
  EXPECT_EQ(Send("x"), InspectionSendResult::kNoWindow);
}

TEST_F(RuntimeDirTest, DirectoryOthersCanEnterIsRefused) {
  // 0711 adds only search permission for group and others, and that alone is enough for both sides
  // to turn the directory down.
  chmod(dir_.c_str(), 0711);
  InspectionListener listener;
  EXPECT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kNoPlace);
  EXPECT_EQ(Send("x"), InspectionSendResult::kNoWindow);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(RuntimeDirTest, PathLongerThanASocketAddressMeansNoWindow) {
  // This one component is as long as the whole sun_path array, so the socket path below it cannot
  // fit. The directory itself is valid, which leaves the length as the reason for the refusal.
  const std::string deep = dir_ + "/" + std::string(sizeof(sockaddr_un::sun_path), 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  const platform::ScopedEnv deepRuntimeDir("XDG_RUNTIME_DIR", deep);
  InspectionListener listener;
  EXPECT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kNoPlace);
  EXPECT_EQ(Send("x"), InspectionSendResult::kNoWindow);
}

TEST_F(RuntimeDirTest, SocketOfAnotherUserIsNotSentTo) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  // A group of -1 leaves the group unchanged. Only the owner differs from the sender's user, while
  // the listener is still open, so kNoWindow here comes from the ownership and not from a missing
  // receiver.
  if (lchown(SocketPath().c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "changing a file's owner needs privileges";
  EXPECT_EQ(Send("x"), InspectionSendResult::kNoWindow);
}

TEST_F(RuntimeDirTest, SecondListenerIsRefusedAndFirstKeepsWorking) {
  InspectionListener first;
  ASSERT_EQ(first.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  InspectionListener second;
  EXPECT_EQ(second.Open(kClass, kTitle), InspectionListener::OpenResult::kAlreadyListening);
  // Closing a listener whose Open() was refused must not remove the socket file, which belongs to
  // the first one. The send that follows would otherwise find nothing.
  second.Close();
  ASSERT_EQ(Send("still here"), InspectionSendResult::kSent);
  std::string received;
  ASSERT_TRUE(first.Receive(&received));
  EXPECT_EQ(received, "still here");
}

TEST_F(RuntimeDirTest, StaleSocketIsReplaced) {
  // bind() creates the socket file and close() does not remove it, so this leaves a name with
  // nobody behind it, as a crashed listener would.
  const int dead = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SocketPath();
  // copy() adds no terminator; the zeroed address supplies it.
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(dead);
  ASSERT_TRUE(std::filesystem::exists(path));

  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  ASSERT_EQ(Send("fresh"), InspectionSendResult::kSent);
  std::string received;
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, "fresh");
}

TEST_F(RuntimeDirTest, RegularFileInTheWayIsLeftAlone) {
  { std::ofstream(SocketPath()) << "keep me"; }
  InspectionListener listener;
  // Unlike a stale socket, a file of another type is not replaced: Open() fails and the file
  // stays.
  EXPECT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kFailed);
  EXPECT_TRUE(std::filesystem::is_regular_file(SocketPath()));
}

TEST_F(RuntimeDirTest, CloseRemovesTheSocket) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));
  listener.Close();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_EQ(Send("x"), InspectionSendResult::kNoWindow);
}

TEST_F(RuntimeDirTest, ListenerThatDoesNotReadMakesSendsDropInsteadOfBlocking) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  InspectionSendResult result = InspectionSendResult::kSent;
  int sent = 0;
  // Nothing reads, so the queue fills until a send reports something other than kSent. The cap of
  // 10000 ends the loop even if that never happens.
  for (; sent < 10000 && result == InspectionSendResult::kSent; ++sent) result = Send("fill");
  EXPECT_EQ(result, InspectionSendResult::kDropped);
  std::string received;
  // Dropping affects the new message; those already queued can still be read.
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, "fill");
}

TEST_F(RuntimeDirTest, LargeMessageArrivesWhole) {
  // 1 << 20 is 1048576 bytes. The distinct first and last bytes make a shifted or cut text easy to
  // tell.
  std::string text(1 << 20, 'v');
  text.front() = '<';
  text.back() = '>';
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  // Only kDropped is excused as a system limit; another failure still fails the test.
  const InspectionSendResult result = Send(text);
  if (result == InspectionSendResult::kDropped)
    GTEST_SKIP() << "the system caps datagrams below 1 MiB (net.core.wmem_max)";
  ASSERT_EQ(result, InspectionSendResult::kSent);
  std::string received;
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, text);
}

TEST_F(RuntimeDirTest, InterruptEndsReceive) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  // The interrupt comes before Receive() is called, so it has to be remembered. If it were lost,
  // this single thread would wait forever.
  listener.Interrupt();
  std::string received;
  EXPECT_FALSE(listener.Receive(&received));
}

TEST_F(RuntimeDirTest, MalformedDatagramsAreSkipped) {
  InspectionListener listener;
  ASSERT_EQ(listener.Open(kClass, kTitle), InspectionListener::OpenResult::kListening);
  const int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  SocketPath().copy(address.sun_path, SocketPath().size());
  const auto sendRaw = [&](const std::string& datagram) {
    sendto(raw, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof(address));
  };
  // Three bad datagrams queue up ahead of the good one. "short" has 5 bytes, fewer than the 8-byte
  // header; the second has a wrong tag; the third is cut to 12 bytes, so 4 bytes of text follow a
  // count of 15. One Receive() call must pass over them and return the fourth.
  sendRaw("short");
  sendRaw(wire::FrameMessage(wire::kDataTag + 1, "wrong tag"));
  sendRaw(wire::FrameMessage(wire::kDataTag, "count says more").substr(0, 12));
  sendRaw(wire::FrameMessage(wire::kDataTag, "good"));
  close(raw);
  std::string received;
  ASSERT_TRUE(listener.Receive(&received));
  EXPECT_EQ(received, "good");
}

TEST(InspectionFraming, HeaderCarriesTagAndByteCountLittleEndian) {
  const std::string datagram = wire::FrameMessage(wire::kDataTag, "abc");
  // Four tag bytes, then the count 3 in four bytes, then the text: 8 + 3 = 11. The length is given
  // because the header contains NULs, and the literal is split because "abc" would otherwise be
  // read as more hex digits of the last escape.
  EXPECT_EQ(datagram, std::string("\x11\x27\x00\x00\x03\x00\x00\x00"
                                  "abc",
                                  11));
}

TEST(InspectionSocketName, OutsideTextCannotLeaveTheDirectory) {
  // Letters, digits, "-" and "_" stay as they are in these rows; other bytes become "%" and two
  // uppercase hex digits. With "/" and "." escaped, a name cannot climb out of the directory. "+"
  // joins class and title, so a "+" inside either is escaped ("a+" gives "a%2B"), as is "%", which
  // keeps different pairs from sharing a name.
  struct Case {
    std::string windowClass;
    std::string windowTitle;
    std::string name;
  } cases[] = {
      {wire::kWindowClass, wire::kWindowTitle,
       "641B7E16-F084-480C-8601-36BB09E35A6C+641B7E16-F084-480C-8601-36BB09E35A6C_ZRMSGWND"},
      {"..", "..", "%2E%2E+%2E%2E"},
      {"a/b", "../c", "a%2Fb+%2E%2E%2Fc"},
      {"a+", "b", "a%2B+b"},
      {"", "", "+"},
      {std::string("\0\xff", 2), "%", "%00%FF+%25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wire::SocketFileName(c.windowClass, c.windowTitle), c.name) << c.windowClass;
  }
}

}  // namespace
