// Splitting an inspection message back into its event name and pairs, and
// the two ways the tool prints one: readable lines or one JSON object.
#ifndef TALLYHAWK_TOOLS_INSPECT_INSPECT_MESSAGE_H
#define TALLYHAWK_TOOLS_INSPECT_INSPECT_MESSAGE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inspect {

struct Event {
  std::string name;
  // In message order; values percent-decoded, keys as sent.
  std::vector<std::pair<std::string, std::string>> params;
};

// Best effort: keys or names that hold "=" or "&" cannot be told apart from
// separators; the raw text keeps what was sent.
Event ParseMessage(std::string_view text);

// "%XX" with two hex digits becomes that byte; anything else stays.
std::string PercentDecode(std::string_view text);

// The name on its own line, then "key = value" per pair, then a blank line.
std::string FormatText(const Event& event);

// {"event": ..., "params": {...}, "raw": ...} on one line, with the params
// in message order (written by hand: JSON objects of the library sort their
// keys). Invalid UTF-8 shows as U+FFFD.
std::string FormatJson(const Event& event, std::string_view raw);

}  // namespace inspect

#endif
