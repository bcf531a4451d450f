// Where the inspection socket lives on POSIX: the user's private runtime
// directory and the socket address inside it. Shared by the sender and the
// listener so that both name the same file.
#ifndef TALLYHAWK_PLATFORM_POSIX_MONITOR_SOCKET_H
#define TALLYHAWK_PLATFORM_POSIX_MONITOR_SOCKET_H

#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// $XDG_RUNTIME_DIR when absolute, else /tmp/tallyhawk-<uid>. With `create`,
// a missing directory is made with mode 0700. Empty unless the directory is
// a real directory owned by this user without group or other permissions.
std::string PrivateRuntimeDir(bool create);

// The socket address for a window class and title (UTF-16, converted to
// UTF-8 for the name); none when there is no private directory or the path
// does not fit sun_path.
std::optional<sockaddr_un> InspectionSocketAddress(std::u16string_view windowClass,
                                                   std::u16string_view windowTitle, bool create);

// True when `path` is a socket (not followed through a link) owned by this user.
bool IsOwnSocket(const char* path);

}  // namespace platform::posix

#endif
