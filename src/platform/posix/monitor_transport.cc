// The inspection transport on POSIX: one datagram to the inspector's Unix
// socket, sent without blocking. A full queue is waited on for at most the
// send bound, then the message is dropped, so a stalled inspector never
// holds the worker up.
#include "platform/monitor_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/backend.h"
#include "platform/posix/monitor_socket.h"
#include "tallyhawk/monitor.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Closes the descriptor when the send ends, whichever way.
class SocketFd {
 public:
  explicit SocketFd(int fd) : fd_(fd) {}
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  ~SocketFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Makes room in the send buffer for one large datagram; the system may cap
// it, and the send then reports the message as too large.
void FitSendBuffer(int fd, size_t datagramSize) {
  constexpr size_t kDefaultFits = 64 * 1024;
  if (datagramSize <= kDefaultFits) return;
  const size_t wanted = datagramSize + 4096;
  if (wanted > static_cast<size_t>(std::numeric_limits<int>::max())) return;
  const int size = static_cast<int>(wanted);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
}

// Sends on a connected socket, waiting for queue room until `deadline`.
InspectionSendResult SendUntil(int fd, const std::string& datagram,
                               SteadyClock::time_point deadline) {
  for (;;) {
    if (send(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
      return InspectionSendResult::kSent;
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED || errno == ENOTCONN) return InspectionSendResult::kNoWindow;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return InspectionSendResult::kDropped;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return InspectionSendResult::kDropped;
    pollfd waiting{fd, POLLOUT, 0};
    poll(&waiting, 1, static_cast<int>(left.count()));
  }
}

class PosixInspectionTransport : public InspectionTransport {
 public:
  InspectionSendResult Send(std::u16string_view windowClass, std::u16string_view windowTitle,
                            uint32_t dataTag, std::string_view message) override {
    const auto deadline =
        SteadyClock::now() + std::chrono::milliseconds(tallyhawk::inspection::kSendBoundMs);
    const auto address = posix::InspectionSocketAddress(windowClass, windowTitle, false);
    if (!address || !posix::IsOwnSocket(address->sun_path)) return InspectionSendResult::kNoWindow;
    if (message.size() > std::numeric_limits<uint32_t>::max())
      return InspectionSendResult::kDropped;
    SocketFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return InspectionSendResult::kDropped;
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
      return InspectionSendResult::kNoWindow;
    const std::string datagram = tallyhawk::inspection::FrameMessage(dataTag, message);
    FitSendBuffer(fd.get(), datagram.size());
    return SendUntil(fd.get(), datagram, deadline);
  }
};

}  // namespace

InspectionTransport& SystemInspectionTransport() {
  static PosixInspectionTransport transport;
  return transport;
}

}  // namespace platform
