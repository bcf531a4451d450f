// bind + listen with a backlog of 64, and nothing else.
#include "platform/posix/testing/silent_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace platform {

SilentSocket::SilentSocket(const std::string& name, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // The extra byte keeps room for a file path's closing zero; a name that does not fit leaves fd_
  // at -1, so ok() is false.
  if (name.size() + offset + 1 > sizeof address.sun_path) return;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  // An abstract name has no terminator and ends where the length says, so a counted zero would
  // make it a different name; a file path's zero is counted.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                             (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

SilentSocket::~SilentSocket() {
  if (fd_ >= 0) close(fd_);
}

std::string SilentSocket::FreeDisplay(int first, std::unique_ptr<SilentSocket>& out) {
  for (int number = first; number < first + 200; ++number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // A number counts as free only if no socket file exists for it and its abstract name can be
    // bound; `out` stays untouched until both hold.
    if (access(path.c_str(), F_OK) == 0) continue;
    auto socket = std::make_unique<SilentSocket>(path, true);
    if (!socket->ok()) continue;
    out = std::move(socket);
    // Built by insertion: GCC 12 warns falsely (-Wrestrict) on ":" + string
    // inlined in Release builds.
    std::string display = std::to_string(number);
    display.insert(display.begin(), ':');
    return display;
  }
  return std::string();
}

}  // namespace platform
