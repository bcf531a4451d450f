// One connection, one "AUTH EXTERNAL <uid>" line, one answer line; closed
// without finishing the handshake.
#include "platform/posix/bus_probe.h"

#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <algorithm>
#include <cstring>

#include "platform/posix/socket_deadline.h"

namespace platform::posix {
namespace {

// Finds out whether a message bus responds at all. UnixBusSocket takes the socket name from the
// first entry of the address and undoes its percent escapes; BusAnswers connects there, sends the
// opening of the authentication and waits for one byte. A single deadline, fixed before
// connecting, bounds connect, send and read together.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out.push_back(value[i]);
      continue;
    }
    // Two digits must follow the "%": "%2f" gives "/", while "%2" at the end makes the whole value
    // invalid.
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::string HexOf(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    out.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return out;
}

}  // namespace

std::optional<BusSocket> UnixBusSocket(std::string_view address) {
  address = address.substr(0, address.find(';'));
  if (address.substr(0, 5) != "unix:") return std::nullopt;
  std::string_view rest = address.substr(5);
  while (!rest.empty()) {
    const std::string_view pair = rest.substr(0, rest.find(','));
    // Skips the pair and its comma; the minimum covers the last pair, which has no comma after it.
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = pair.substr(0, equals);
    if (key != "path" && key != "abstract") continue;
    const std::optional<std::string> name = Unescape(pair.substr(equals + 1));
    if (!name || name->empty()) return std::nullopt;
    return BusSocket{*name, key == "abstract"};
  }
  return std::nullopt;
}

bool BusAnswers(const std::string& address, int limitMs) {
  const std::optional<BusSocket> socket = UnixBusSocket(address);
  // An address without a usable unix socket name is not probed and counts as answering, so true
  // does not prove a reply.
  if (!socket) return true;
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte and its exact length counts, so it gets no
  // terminator; a path includes one. The name "/tmp/b" adds 7 bytes either way.
  const size_t offset = socket->abstract ? 1 : 0;
  if (socket->name.size() + offset + 1 > sizeof where.sun_path) return false;
  std::memcpy(where.sun_path + offset, socket->name.data(), socket->name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             socket->name.size() + (socket->abstract ? 0 : 1));
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  const int fd = ConnectBefore(AF_UNIX, reinterpret_cast<sockaddr*>(&where), length, deadline);
  if (fd < 0) return false;
  // The protocol wants a zero byte first, then the user id's decimal digits in hex: 1000 is sent
  // as "31303030".
  const std::string request =
      std::string(1, '\0') + "AUTH EXTERNAL " + HexOf(std::to_string(geteuid())) + "\r\n";
  char first = 0;
  // Any first byte will do, even that of a rejection, since it shows that something is serving the
  // socket.
  const bool answered = SendAllBefore(fd, request, deadline) && ReadExactlyBefore(fd, &first, 1, deadline);
  close(fd);
  return answered;
}

}  // namespace platform::posix
