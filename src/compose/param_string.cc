// Parsing of parameter strings into ParamMaps.
#include "compose/param_string.h"

#include <algorithm>

#include "platform/text.h"

ParamMap ParseParamString(std::u16string_view text) {
  ParamMap pairs;
  compose::ForEachParamPiece(text, [&pairs](std::u16string_view key, std::u16string_view value) {
    pairs.insert_or_assign(platform::Utf16ToUtf8(key), platform::Utf16ToUtf8(value));
  });
  return pairs;
}

namespace {

// A UTF-16 key equals an ASCII key when each code unit is its byte; any
// other unit converts to bytes outside ASCII.
bool SameAsciiKey(std::u16string_view key, std::string_view ascii) {
  return std::equal(key.begin(), key.end(), ascii.begin(), ascii.end(),
                    [](char16_t unit, char byte) { return unit == static_cast<unsigned char>(byte); });
}

}  // namespace

std::optional<std::string> ElementParam(const ElementInfo& info, std::string_view key) {
  if (!info.paramMap.empty()) {
    const std::optional<std::string_view> value = info.paramMap.Find(key);
    if (!value) return std::nullopt;
    return std::string(*value);
  }
  std::optional<std::u16string_view> found;
  compose::ForEachParamPiece(info.params, [&](std::u16string_view pieceKey, std::u16string_view value) {
    if (SameAsciiKey(pieceKey, key)) found = value;
  });
  if (!found) return std::nullopt;
  return platform::Utf16ToUtf8(*found);
}
