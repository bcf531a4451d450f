// Byte layouts of the X11 core protocol, little-endian as our setup request
// asks; the authorization file is big-endian as its format says.
#include "platform/posix/x11_protocol.h"

#include <charconv>

namespace platform::x11 {
namespace {

// Reads the fields a connection needs from display names, authorization files and server answers,
// and builds the two requests sent to the server. A caller sizes an answer from its first bytes
// with SetupAnswerSize or ReplySize, then hands the whole of it to ScreenOfSetup, FirstRoot or
// ResourceText. Load and Put are the little-endian reader and writer underneath. Load checks no
// bounds, so its callers must prove the length first. No state is kept between calls.
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
constexpr uint16_t kFamilyInternet = 0;
constexpr uint16_t kFamilyLocal = 256;
constexpr uint16_t kFamilyWild = 65535;
constexpr uint32_t kAtomResourceManager = 23;
constexpr uint32_t kAtomString = 31;
constexpr size_t kSetupFixed = 40;
constexpr size_t kScreenFixed = 40;

// `width` is at most 4, the bytes of the result. Each byte passes through uint8_t so that a char
// above 127 does not sign-extend: bytes 2C 01 give 0x2C | 0x01 << 8 = 300.
uint32_t Load(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

void Put(std::string& out, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Rounds up to a multiple of 4: 18 gives 21 & ~3 = 20, and 20 stays 20.
size_t Pad4(size_t n) { return (n + 3) & ~size_t{3}; }

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first non-digit and accepts a minus sign, so "0x" is refused by the
  // end check and "-1" by the sign check.
  if (error != std::errc() || at != end || text.empty() || value < 0) return std::nullopt;
  return value;
}

// One big-endian, length-prefixed field of the authorization file.
bool Field(std::string_view file, size_t& at, std::string_view& out) {
  // `at` must not exceed the file size, or this subtraction wraps. Moving `at` only after a check
  // keeps that true.
  if (file.size() - at < 2) return false;
  const size_t length = (static_cast<uint8_t>(file[at]) << 8) | static_cast<uint8_t>(file[at + 1]);
  at += 2;
  // On this failure `at` already stands past the length bytes, so the caller must stop and not
  // read on.
  if (file.size() - at < length) return false;
  out = file.substr(at, length);
  at += length;
  return true;
}

// Walks the screens of a setup answer up to `index`; the offset of that
// screen, or nullopt.
std::optional<size_t> ScreenOffset(std::string_view answer, int index) {
  if (answer.size() < kSetupFixed || answer[0] != 1 || index < 0) return std::nullopt;
  // The header counts what follows its first 8 bytes in 4-byte units. A cut or overlong answer is
  // refused here.
  if (8 + 4 * size_t{Load(answer, 6, 2)} != answer.size()) return std::nullopt;
  const size_t vendor = Load(answer, 24, 2);
  const size_t screens = Load(answer, 28, 1);
  const size_t formats = Load(answer, 29, 1);
  // The screens follow the padded vendor string and 8 bytes per format: a 20-byte vendor and 7
  // formats give 40 + 20 + 56 = 116.
  size_t at = kSetupFixed + Pad4(vendor) + 8 * formats;
  if (static_cast<size_t>(index) >= screens) return std::nullopt;
  for (int i = 0;; ++i) {
    // The vendor and format counts are not checked against the size, so `at` may lie past the end;
    // testing that first keeps the subtraction from wrapping.
    if (at > answer.size() || answer.size() - at < kScreenFixed) return std::nullopt;
    if (i == index) return at;
    const size_t depths = Load(answer, at + 39, 1);
    at += kScreenFixed;
    for (size_t d = 0; d < depths; ++d) {
      if (answer.size() - at < 8) return std::nullopt;
      // A depth is an 8-byte header plus 24 bytes per visual, so two visuals take 56 bytes.
      at += 8 + 24 * size_t{Load(answer, at + 2, 2)};
      if (at > answer.size()) return std::nullopt;
    }
  }
}

}  // namespace

std::optional<DisplayName> ParseDisplayName(std::string_view name) {
  // The last colon splits the name, so a host may hold colons itself: "::1:0" gives host "::1" and
  // number 0.
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = name.substr(0, colon);
  std::string_view rest = name.substr(colon + 1);
  DisplayName display;
  if (const size_t slash = host.find('/'); slash != std::string_view::npos) {
    const std::string_view protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
    if (protocol == "unix") {
      if (!host.empty()) return std::nullopt;
    } else if (protocol != "tcp" && protocol != "inet" && protocol != "inet6") {
      return std::nullopt;
    } else if (host.empty()) {
      return std::nullopt;
    }
  }
  // "node::0" splits at its last colon and leaves "node:" here.
  if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet
  display.host = std::string(host);
  display.local = host.empty() || host == "unix";
  if (display.local) display.host.clear();
  const size_t dot = rest.find('.');
  // Without a dot the count is npos and the whole rest is the number. ":1.2" gives display 1,
  // screen 2; ":1." fails because the screen text is empty.
  const auto number = Number(rest.substr(0, dot));
  if (!number) return std::nullopt;
  display.number = *number;
  if (dot != std::string_view::npos) {
    const auto screen = Number(rest.substr(dot + 1));
    if (!screen) return std::nullopt;
    display.screen = *screen;
  }
  return display;
}

Cookie FindCookie(std::string_view file, int number, std::string_view hostname,
                  std::string_view address) {
  const std::string wanted = std::to_string(number);
  size_t at = 0;
  while (file.size() - at >= 2) {
    const uint16_t family =
        static_cast<uint16_t>((static_cast<uint8_t>(file[at]) << 8) | static_cast<uint8_t>(file[at + 1]));
    at += 2;
    std::string_view host, display, name, data;
    // All four fields are read even when the family cannot match, since only that brings `at` to
    // the next entry. A truncated entry ends the search.
    if (!Field(file, at, host) || !Field(file, at, display) || !Field(file, at, name) ||
        !Field(file, at, data))
      break;
    const bool hostMatches = family == kFamilyWild ||
                             (family == kFamilyLocal && host == hostname) ||
                             (family == kFamilyInternet && !address.empty() && host == address);
    // The first match wins. An empty display field fits any number; otherwise the decimal text
    // must be equal.
    if (hostMatches && (display.empty() || display == wanted) && name == kCookieName)
      return Cookie{std::string(name), std::string(data)};
  }
  return Cookie{};
}

std::string SetupRequest(const Cookie& cookie) {
  std::string out;
  // The byte 'l' asks the server for little-endian, which Load and Put rely on.
  out.push_back('l');
  out.push_back('\0');
  Put(out, 11, 2);
  Put(out, 0, 2);
  Put(out, static_cast<uint32_t>(cookie.name.size()), 2);
  Put(out, static_cast<uint32_t>(cookie.data.size()), 2);
  Put(out, 0, 2);
  out += cookie.name;
  // The header is 12 bytes, so padding the whole string also pads the name: 12 + 18 = 30 becomes
  // 32, and 16 data bytes then end at 48.
  out.resize(Pad4(out.size()), '\0');
  out += cookie.data;
  out.resize(Pad4(out.size()), '\0');
  return out;
}

size_t SetupAnswerSize(const uint8_t (&head)[8]) {
  return 8 + 4 * (static_cast<size_t>(head[6]) | static_cast<size_t>(head[7]) << 8);
}

std::optional<Screen> ScreenOfSetup(std::string_view answer, int index) {
  const std::optional<size_t> at = ScreenOffset(answer, index);
  if (!at) return std::nullopt;
  // ScreenOffset has proved 40 bytes from `*at`, which covers the last field read, at 26 and 27.
  return Screen{Load(answer, *at, 4), static_cast<int32_t>(Load(answer, *at + 20, 2)),
                static_cast<int32_t>(Load(answer, *at + 22, 2)),
                static_cast<int32_t>(Load(answer, *at + 26, 2))};
}

std::optional<uint32_t> FirstRoot(std::string_view answer) {
  const std::optional<Screen> first = ScreenOfSetup(answer, 0);
  if (!first) return std::nullopt;
  return first->root;
}

std::string ResourceRequest(uint32_t window, uint32_t maxBytes) {
  std::string out;
  Put(out, 20, 1);  // GetProperty
  Put(out, 0, 1);   // do not delete
  // 4 bytes up to here and five 4-byte fields after it make 24 bytes, or 6 units; a new field must
  // change this count.
  Put(out, 6, 2);   // request length in 4-byte units
  Put(out, window, 4);
  Put(out, kAtomResourceManager, 4);
  Put(out, kAtomString, 4);
  Put(out, 0, 4);
  // The limit travels in 4-byte units and rounds down: 4099 asks for 1024 units, 4096 bytes.
  Put(out, maxBytes / 4, 4);
  return out;
}

size_t ReplySize(const uint8_t (&head)[32]) {
  if (head[0] != 1) return 32;  // an error or an event
  const size_t units = static_cast<size_t>(head[4]) | static_cast<size_t>(head[5]) << 8 |
                       static_cast<size_t>(head[6]) << 16 | static_cast<size_t>(head[7]) << 24;
  return 32 + 4 * units;
}

std::string ResourceText(std::string_view reply) {
  if (reply.size() < 32 || reply[0] != 1 || Load(reply, 2, 2) != 1) return std::string();
  // With format 8 the length at offset 16 counts bytes, so it can be used below without scaling.
  if (static_cast<uint8_t>(reply[1]) != 8 || Load(reply, 8, 4) != kAtomString) return std::string();
  const size_t length = Load(reply, 16, 4);
  // The size check above keeps this subtraction from wrapping. The length leaves out the padding
  // at the end of the reply.
  if (length > reply.size() - 32) return std::string();
  return std::string(reply.substr(32, length));
}

}  // namespace platform::x11
