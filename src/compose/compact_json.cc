// Compact JSON text through a writer built once per thread, and the UTF-8
// repair that keeps host bytes from corrupting it.
#include "compose/compact_json.h"

#include <json/writer.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>

#include "platform/text.h"

namespace compose {
namespace {

std::unique_ptr<Json::StreamWriter> NewCompactWriter() {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "None";
  builder["indentation"] = "";
  return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Length of the well-formed sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t SequenceLength(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  if (!InRange(static_cast<unsigned char>(text[i + 1]), low, high)) return 0;
  for (size_t k = 2; k < length; ++k)
    if (!InRange(static_cast<unsigned char>(text[i + k]), 0x80, 0xBF)) return 0;
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  while (i < text.size()) {
    // ASCII, the common case, eight bytes at a time, also between the
    // sequences of a mostly ASCII text.
    if (text.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      const uint64_t high = word & kHigh;
      if (high == 0) {
        i += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(high) / 8;
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ToCompactJson(const Json::Value& value) {
  thread_local const std::unique_ptr<Json::StreamWriter> writer = NewCompactWriter();
  thread_local std::ostringstream out;
  out.str(std::string());
  out.clear();
  writer->write(value, &out);
  return std::move(out).str();
}

std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

}  // namespace compose
