// Blocking-free socket I/O against one deadline: connect, send all, read
// exactly. Each returns false once the deadline passes or the peer fails,
// so a peer that accepts and never answers costs at most the time left.
#ifndef TALLYHAWK_PLATFORM_POSIX_SOCKET_DEADLINE_H
#define TALLYHAWK_PLATFORM_POSIX_SOCKET_DEADLINE_H

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace platform::posix {

using Deadline = std::chrono::steady_clock::time_point;

// A connected non-blocking socket (close-on-exec), or -1.
int ConnectBefore(int family, const sockaddr* address, socklen_t length, Deadline deadline);
bool SendAllBefore(int fd, std::string_view bytes, Deadline deadline);
bool ReadExactlyBefore(int fd, void* out, size_t length, Deadline deadline);

}  // namespace platform::posix

#endif
