// poll() with the time left before the deadline around each step.
#include "platform/posix/socket_deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix {
namespace {

// Waits for `events` on fd; false on timeout, error or hang-up without data.
bool WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    // Computed anew on each pass, so an interrupted poll does not extend the deadline. Rounding up
    // turns 0.4 ms left into a wait of 1 ms; cutting it to 0 would give up early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    return (entry.revents & events) != 0;
  }
}

}  // namespace

int ConnectBefore(int family, const sockaddr* address, socklen_t length, Deadline deadline) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, address, length) == 0) return fd;
  // A pending connect makes the socket writable when it ends, whether it succeeded or failed, so
  // SO_ERROR has to tell which.
  if (errno == EINPROGRESS || errno == EAGAIN) {
    int error = 0;
    socklen_t size = sizeof error;
    if (WaitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
        error == 0)
      return fd;
  }
  close(fd);
  return -1;
}

bool SendAllBefore(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error, where SIGPIPE would by default end the
    // process.
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    // The deadline is looked at just when the socket would block, so bytes the kernel takes at
    // once go out even after it has passed.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
      continue;
    return false;
  }
  return true;
}

bool ReadExactlyBefore(int fd, void* out, size_t length, Deadline deadline) {
  auto* bytes = static_cast<char*>(out);
  while (length > 0) {
    const ssize_t got = recv(fd, bytes, length, 0);
    if (got > 0) {
      bytes += got;
      length -= static_cast<size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))
      continue;
    // Also reached when recv returns 0, the peer's end of stream; bytes read before that stay in
    // the caller's buffer.
    return false;
  }
  return true;
}

}  // namespace platform::posix
