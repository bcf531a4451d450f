// libdbus waits without a time limit for a bus's answer to authentication,
// so before it connects we ask the bus ourselves: a Unix-socket bus must
// answer "AUTH EXTERNAL" within the limit, or it is not handed to libdbus.
#ifndef TALLYHAWK_PLATFORM_POSIX_BUS_PROBE_H
#define TALLYHAWK_PLATFORM_POSIX_BUS_PROBE_H

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The socket of the first entry of a D-Bus address ("unix:path=..." or
// "unix:abstract=...", values %-escaped); nullopt for other transports.
struct BusSocket {
  std::string name;
  bool abstract = false;
};
std::optional<BusSocket> UnixBusSocket(std::string_view address);

// True when the bus at `address` answers an authentication request within
// `limitMs`, or when its transport is not a Unix socket (left to libdbus).
bool BusAnswers(const std::string& address, int limitMs);

}  // namespace platform::posix

#endif
