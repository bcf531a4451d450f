// Parsing of parameter strings into ParamMaps.
#include "compose/param_string.h"

#include "platform/text.h"

ParamMap ParseParamString(std::u16string_view text) {
  ParamMap pairs;
  compose::ForEachParamPiece(text, [&pairs](std::u16string_view key, std::u16string_view value) {
    pairs.insert_or_assign(platform::Utf16ToUtf8(key), platform::Utf16ToUtf8(value));
  });
  return pairs;
}

ParamMap GetElementParams(const ElementInfo& info) {
  if (!info.paramMap.empty()) return info.paramMap;
  return ParseParamString(info.params);
}
