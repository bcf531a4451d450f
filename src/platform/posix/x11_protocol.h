// The few pieces of the X11 wire protocol the screen source needs, as pure
// functions over bytes: the display name, the authorization file, the
// connection setup and one GetProperty. Every length is checked; a
// malformed or hostile answer gives nullopt, never a fault.
#ifndef TALLYHAWK_PLATFORM_POSIX_X11_PROTOCOL_H
#define TALLYHAWK_PLATFORM_POSIX_X11_PROTOCOL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::x11 {

// "[protocol/][host]:number[.screen]". Local (a Unix socket) when the host
// is empty or the protocol is "unix"; otherwise TCP to the host.
struct DisplayName {
  std::string host;
  bool local = true;
  int number = 0;
  int screen = 0;
};
std::optional<DisplayName> ParseDisplayName(std::string_view name);

struct Cookie {
  std::string name;  // "MIT-MAGIC-COOKIE-1", or empty for none
  std::string data;
};
// The entry of an authorization file (the Xauthority format) for display
// `number`: family local (256) with `hostname`, family Internet (0) with
// `address` (4 bytes, when given) or family wild (65535); only the
// MIT-MAGIC-COOKIE-1 kind is taken. An empty Cookie when none matches.
Cookie FindCookie(std::string_view file, int number, std::string_view hostname,
                  std::string_view address);

// The connection setup request, little-endian, carrying `cookie`.
std::string SetupRequest(const Cookie& cookie);

// The total size of the setup answer that begins with these 8 bytes.
size_t SetupAnswerSize(const uint8_t (&head)[8]);

struct Screen {
  uint32_t root = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t heightMm = 0;
};
// Screen `index` of a successful setup answer (`answer` is the whole of it).
// nullopt when the answer refused the connection, is malformed, or has no
// such screen.
std::optional<Screen> ScreenOfSetup(std::string_view answer, int index);
// The root window of screen 0, whose properties hold the resource database.
std::optional<uint32_t> FirstRoot(std::string_view answer);

// GetProperty(window, RESOURCE_MANAGER, STRING) of up to `maxBytes`, as the
// first request of the connection (sequence number 1).
std::string ResourceRequest(uint32_t window, uint32_t maxBytes);
// Size of the reply or error that begins with these 32 bytes.
size_t ReplySize(const uint8_t (&head)[32]);
// The text of the reply to ResourceRequest; empty for an error, another
// sequence number, another type or format.
std::string ResourceText(std::string_view reply);

}  // namespace platform::x11

#endif
