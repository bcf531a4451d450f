// The inspection copy on the wire: where an inspector listens and how one
// message is framed. The module sends, an inspector receives; both sides use
// this header, so a third-party inspector can be written from it alone.
//
// Where. A Unix datagram socket in the user's private runtime directory:
// $XDG_RUNTIME_DIR when it is an absolute path, else /tmp/tallyhawk-<uid>
// (<uid> in decimal). The directory must be a real directory (not a link)
// owned by the user with no permission bits for group or others (0700);
// otherwise neither side uses it. The socket's file name is
// SocketFileName(kWindowClass, kWindowTitle); the sender only sends to a
// socket owned by the same user. A path that does not fit a socket address
// means there is no inspector.
//
// Framing. One datagram is one message:
//   bytes 0..3  data tag, unsigned 32-bit little-endian, always kDataTag
//   bytes 4..7  byte count N of the text, unsigned 32-bit little-endian
//   bytes 8..   exactly N bytes of text, no terminating NUL
// A datagram whose size is not kHeaderSize + N, or whose tag differs, is not
// a message and is ignored.
//
// Text. UTF-8: "eventcode=", the event name, "&", then one "key=value&" per
// parameter in byte-wise key order. Values that contain "=" or "&" are
// percent-encoded ("%" and two upper-case hex digits for every byte outside
// A-Z a-z 0-9 - _ . ! ~ * ' ( )); other values and all keys are sent as they
// are, so a key holding "=" or "&" cannot be split back without ambiguity.
// A reader therefore decodes a value only when it is exactly such an
// encoding and decodes to a text holding "=" or "&"; a value sent as it is
// that happens to have that form ("a%3Db") is the one it cannot tell apart.
//
// Delivery. The sender never waits more than kSendBoundMs for an inspector
// that does not read: a full queue drops the message. A message larger than
// the system lets one datagram be (see net.core.wmem_max) is dropped too.
#ifndef TALLYHAWK_MONITOR_H
#define TALLYHAWK_MONITOR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallyhawk::inspection {

inline constexpr char kWindowClass[] = "641B7E16-F084-480C-8601-36BB09E35A6C";
inline constexpr char kWindowTitle[] = "641B7E16-F084-480C-8601-36BB09E35A6C_ZRMSGWND";
inline constexpr uint32_t kDataTag = 10001;
inline constexpr size_t kHeaderSize = 8;
inline constexpr uint32_t kSendBoundMs = 10;
inline constexpr char kFallbackDirPrefix[] = "/tmp/tallyhawk-";

// The socket's file name for a window class and title: bytes A-Z a-z 0-9
// "-" and "_" are kept, every other byte becomes "%" and two upper-case hex
// digits, and the two parts are joined by "+". The name therefore never
// holds "/" or ".", whatever the inputs, and two pairs never share a name.
inline std::string SocketFileName(std::string_view windowClass, std::string_view windowTitle) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  auto append = [&name](std::string_view part) {
    for (const char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                        (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
      if (kept) {
        name.push_back(c);
      } else {
        name.push_back('%');
        name.push_back(kHex[byte >> 4]);
        name.push_back(kHex[byte & 0x0F]);
      }
    }
  };
  append(windowClass);
  name.push_back('+');
  append(windowTitle);
  return name;
}

inline void PutUint32Le(unsigned char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t GetUint32Le(const unsigned char* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

// One datagram for `text` tagged `tag`; the caller checks that the text's
// size fits 32 bits.
inline std::string FrameMessage(uint32_t tag, std::string_view text) {
  std::string datagram(kHeaderSize, '\0');
  auto* header = reinterpret_cast<unsigned char*>(datagram.data());
  PutUint32Le(header, tag);
  PutUint32Le(header + 4, static_cast<uint32_t>(text.size()));
  datagram.append(text);
  return datagram;
}

// The text of a well-formed datagram, or false when it is not a message.
inline bool UnframeMessage(std::string_view datagram, std::string* text) {
  if (datagram.size() < kHeaderSize) return false;
  const auto* header = reinterpret_cast<const unsigned char*>(datagram.data());
  if (GetUint32Le(header) != kDataTag) return false;
  if (GetUint32Le(header + 4) != datagram.size() - kHeaderSize) return false;
  text->assign(datagram.substr(kHeaderSize));
  return true;
}

}  // namespace tallyhawk::inspection

#endif
