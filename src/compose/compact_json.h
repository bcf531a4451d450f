// The one serialiser of "udf_kv": JsonCpp's stream writer with no comments
// and no indentation, giving "{" members "," ... "}" without whitespace,
// members in byte order of their names, non-ASCII as lower-case \u escapes.
#ifndef TALLYHAWK_COMPOSE_COMPACT_JSON_H
#define TALLYHAWK_COMPOSE_COMPACT_JSON_H

#include <json/value.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace compose {

// The compact text of `value`. Every string in it, names included, must be
// valid UTF-8 (see ValidUtf8): the writer decodes without checking and would
// swallow the bytes after a broken sequence. Uses one writer per thread.
std::string ToCompactJson(const Json::Value& value);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF). ASCII, the common case, is checked inline.
bool IsValidUtf8(std::string_view text);
inline bool IsAscii(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// `text` unchanged when it is valid UTF-8; otherwise a copy in which every
// invalid sequence is replaced by U+FFFD. For bytes that came from the host.
std::string ValidUtf8(std::string_view text);

}  // namespace compose

#endif
