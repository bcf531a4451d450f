// Parsing and printing of inspection messages for tallyhawk-inspect.
#include "monitor_message.h"

#include <json/json.h>

#include <optional>

#include "platform/text.h"

namespace inspect {
namespace {

// Turns the raw text of one message into an Event and prints an Event in two forms. ParseMessage
// takes off the prefix and the name, then hands each "&"-separated piece to AddPair, which splits
// it and sends the right side through DecodeValue. FormatText copies the bytes unchanged, while
// FormatJson passes names, keys, values and the raw text through Quoted.
constexpr std::string_view kPrefix = "eventcode=";

int UpperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes the sender never encodes.
bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         std::string_view("-_.!~*'()").find(static_cast<char>(byte)) != std::string_view::npos;
}

// The decoded value when `text` is exactly an encoding the sender makes.
std::optional<std::string> SenderDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsUnreserved(byte)) {
      decoded.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%3D" passes at i = 0 since 2 < 3, while "a%3" fails
    // at i = 1 since 3 >= 3.
    if (byte != '%' || i + 2 >= text.size()) return std::nullopt;
    const int high = UpperHexValue(text[i + 1]);
    const int low = UpperHexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%3D" this is 3 * 16 + 13 = 61, the "=" character.
    const auto encoded = static_cast<unsigned char>(high * 16 + low);
    if (IsUnreserved(encoded)) return std::nullopt;
    decoded.push_back(static_cast<char>(encoded));
    i += 2;
  }
  // "a%20b" gets this far as "a b", but with no separator in it the sender would not have encoded
  // it, so it stays as sent.
  if (decoded.find_first_of("=&") == std::string::npos) return std::nullopt;
  return decoded;
}

void AddPair(Event& event, std::string_view piece) {
  if (piece.empty()) return;
  // Only the first "=" splits: "k=a=b" gives the key "k" and the value "a=b".
  const size_t equals = piece.find('=');
  if (equals == std::string_view::npos) {
    event.params.emplace_back(std::string(piece), std::string());
  } else {
    event.params.emplace_back(std::string(piece.substr(0, equals)), DecodeValue(piece.substr(equals + 1)));
  }
}

// A JSON string literal; invalid UTF-8 is replaced first.
std::string Quoted(std::string_view text) {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return b;
  }();
  const std::string clean = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
  return Json::writeString(builder, Json::Value(clean));
}

}  // namespace

std::string DecodeValue(std::string_view value) {
  if (auto decoded = SenderDecoded(value)) return std::move(*decoded);
  return std::string(value);
}

Event ParseMessage(std::string_view text) {
  Event event;
  // Without the prefix the name stays empty and the whole text is read as pairs.
  if (text.substr(0, kPrefix.size()) == kPrefix) {
    text.remove_prefix(kPrefix.size());
    const size_t amp = text.find('&');
    event.name = std::string(text.substr(0, amp));
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
  }
  while (!text.empty()) {
    const size_t amp = text.find('&');
    AddPair(event, text.substr(0, amp));
    // npos + 1 wraps to 0, so without the test the last piece would be taken again forever.
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
  }
  return event;
}

std::string FormatText(const Event& event) {
  std::string out = event.name + "\n";
  for (const auto& [key, value] : event.params) out += key + " = " + value + "\n";
  out += "\n";
  return out;
}

std::string FormatJson(const Event& event, std::string_view raw) {
  std::string out = "{\"event\": " + Quoted(event.name) + ", \"params\": {";
  bool first = true;
  for (const auto& [key, value] : event.params) {
    if (!first) out += ", ";
    first = false;
    out += Quoted(key) + ": " + Quoted(value);
  }
  out += "}, \"raw\": " + Quoted(raw) + "}\n";
  return out;
}

}  // namespace inspect
