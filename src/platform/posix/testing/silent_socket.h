// A listening Unix stream socket that takes connections (the kernel's
// backlog accepts them) and never reads or writes a byte: the stand-in for
// a bus or display server that hangs. Closed on destruction.
#ifndef TALLYHAWK_PLATFORM_POSIX_TESTING_SILENT_SOCKET_H
#define TALLYHAWK_PLATFORM_POSIX_TESTING_SILENT_SOCKET_H

#include <memory>
#include <string>

namespace platform {

class SilentSocket {
 public:
  // At a file path, or in the abstract namespace when `abstract` is set.
  SilentSocket(const std::string& name, bool abstract);
  ~SilentSocket();
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  bool ok() const { return fd_ >= 0; }

  // A silent X display on the first free display number from `first`: its
  // name (":N"), or empty when none could be bound.
  static std::string FreeDisplay(int first, std::unique_ptr<SilentSocket>& out);

 private:
  int fd_ = -1;
};

}  // namespace platform

#endif
