// Splitting an inspection message back into its event name and pairs, and
// the two ways the tool prints one: readable lines or one JSON object.
#ifndef TALLYHAWK_TOOLS_MONITOR_MONITOR_MESSAGE_H
#define TALLYHAWK_TOOLS_MONITOR_MONITOR_MESSAGE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inspect {

struct Event {
  std::string name;
  // In message order; values as DecodeValue gives them, keys as sent.
  std::vector<std::pair<std::string, std::string>> params;
};

// Best effort: keys or names that hold "=" or "&" cannot be told apart from
// separators; the raw text keeps what was sent.
Event ParseMessage(std::string_view text);

// A value as the host gave it. The sender percent-encodes a value only when
// it holds "=" or "&", so a value is decoded only when it is exactly such an
// encoding: every byte unreserved or "%" and two upper-case hex digits of a
// reserved byte, decoding to a text that holds "=" or "&". Anything else
// ("50%25", "%41", "%00") is shown as sent. One ambiguity remains: a value
// the host sent as is that has that very form ("a%3Db") is shown decoded
// ("a=b"); the raw text of --json keeps what was sent.
std::string DecodeValue(std::string_view value);

// The name on its own line, then "key = value" per pair, then a blank line;
// bytes as they are (a NUL included), so print it by its length.
std::string FormatText(const Event& event);

// {"event": ..., "params": {...}, "raw": ...} on one line, with the params
// in message order (written by hand: JSON objects of the library sort their
// keys). Invalid UTF-8 shows as U+FFFD.
std::string FormatJson(const Event& event, std::string_view raw);

}  // namespace inspect

#endif
