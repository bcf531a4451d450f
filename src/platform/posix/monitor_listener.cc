// The inspection window on POSIX: a bound Unix datagram socket in the
// private runtime directory. A self-pipe lets a signal handler end a
// blocking Receive without races.
#include "platform/monitor_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/posix/monitor_socket.h"
#include "tallyhawk/monitor.h"

namespace platform {
namespace {

// True when a live listener answers on `address`.
bool SomeoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool live =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  return live;
}

// Removes a socket file left behind by a listener that died. False when
// a live listener or a file that is not a socket is in the way.
InspectionListener::OpenResult ClearStale(const sockaddr_un& address) {
  struct stat info {};
  if (lstat(address.sun_path, &info) != 0) return InspectionListener::OpenResult::kListening;
  if (!S_ISSOCK(info.st_mode)) return InspectionListener::OpenResult::kFailed;
  if (SomeoneListens(address)) return InspectionListener::OpenResult::kAlreadyListening;
  if (unlink(address.sun_path) != 0 && errno != ENOENT)
    return InspectionListener::OpenResult::kFailed;
  return InspectionListener::OpenResult::kListening;
}

}  // namespace

// The socket, its file's identity (so Close removes only our own file) and
// the self-pipe that Interrupt writes to.
struct InspectionListener::State {
  int fd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::string location;
  unsigned long device = 0;
  unsigned long inode = 0;
};

InspectionListener::InspectionListener() : state_(std::make_unique<State>()) {}

InspectionListener::~InspectionListener() { Close(); }

const std::string& InspectionListener::Location() const { return state_->location; }

InspectionListener::OpenResult InspectionListener::Open(std::u16string_view windowClass,
                                                        std::u16string_view windowTitle) {
  State& state = *state_;
  Close();
  const auto address = posix::InspectionSocketAddress(windowClass, windowTitle, true);
  if (!address) return OpenResult::kNoPlace;
  state.location = address->sun_path;
  const OpenResult cleared = ClearStale(*address);
  if (cleared != OpenResult::kListening) return cleared;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return OpenResult::kFailed;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    const bool taken = errno == EADDRINUSE;
    close(fd);
    return taken ? OpenResult::kAlreadyListening : OpenResult::kFailed;
  }
  struct stat info {};
  int pipeFds[2];
  if (stat(address->sun_path, &info) != 0 || pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(fd);
    unlink(address->sun_path);
    return OpenResult::kFailed;
  }
  state.fd = fd;
  state.wakeRead = pipeFds[0];
  state.wakeWrite = pipeFds[1];
  state.device = info.st_dev;
  state.inode = info.st_ino;
  return OpenResult::kListening;
}

bool InspectionListener::Receive(std::string* text) {
  State& state = *state_;
  if (state.fd < 0) return false;
  std::string datagram;
  for (;;) {
    pollfd waits[2] = {{state.fd, POLLIN, 0}, {state.wakeRead, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (waits[1].revents != 0) return false;
    if ((waits[0].revents & POLLIN) == 0) return false;
    const ssize_t size = recv(state.fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    if (size < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    datagram.resize(static_cast<size_t>(size));
    const ssize_t got = recv(state.fd, datagram.data(), datagram.size(), 0);
    if (got < 0) continue;
    datagram.resize(static_cast<size_t>(got));
    if (tallyhawk::inspection::UnframeMessage(datagram, text)) return true;
  }
}

void InspectionListener::Interrupt() {
  const int wake = state_->wakeWrite;
  if (wake < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(wake, &byte, 1);
}

void InspectionListener::Close() {
  State& state = *state_;
  if (state.fd < 0) return;
  struct stat info {};
  if (lstat(state.location.c_str(), &info) == 0 && info.st_dev == state.device && info.st_ino == state.inode)
    unlink(state.location.c_str());
  close(state.fd);
  close(state.wakeRead);
  close(state.wakeWrite);
  state.fd = state.wakeRead = state.wakeWrite = -1;
}

}  // namespace platform
