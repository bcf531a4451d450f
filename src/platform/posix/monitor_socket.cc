// Private runtime directory checks and socket naming for the inspection
// transport. Refusing a directory that others can enter keeps another user
// from planting a socket that would receive this user's events.
#include "platform/posix/monitor_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"
#include "tallyhawk/monitor.h"

namespace platform::posix {
namespace {

// Works out where the inspection socket lives, in steps that can each give up: choose a directory,
// create it if asked, check it, then join a file name made from the class and title. An empty
// directory string means none is usable and ends in no address.
std::string CandidateDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  return std::string(tallyhawk::inspection::kFallbackDirPrefix) + std::to_string(geteuid());
}

bool IsPrivateDir(const std::string& dir) {
  struct stat info {};
  // lstat sees a symlink itself, so a link fails the directory test even if its target is private.
  // Mode 0700 passes; 0750 leaves 050 and is refused.
  if (lstat(dir.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string PrivateRuntimeDir(bool create) {
  std::string dir = CandidateDir();
  // EEXIST is no failure, since the check below judges an existing directory like a new one.
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateDir(dir) ? dir : std::string();
}

std::optional<sockaddr_un> InspectionSocketAddress(std::u16string_view windowClass,
                                                   std::u16string_view windowTitle, bool create) {
  const std::string dir = PrivateRuntimeDir(create);
  if (dir.empty()) return std::nullopt;
  const std::string path =
      dir + "/" +
      tallyhawk::inspection::SocketFileName(Utf16ToUtf8(windowClass), Utf16ToUtf8(windowTitle));
  sockaddr_un address{};
  // One byte must stay for the terminating NUL: with a 108-byte sun_path the longest path is 107
  // bytes.
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool IsOwnSocket(const char* path) {
  struct stat info {};
  if (lstat(path, &info) != 0) return false;
  return S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace platform::posix
