// Percent encoding of the inspection text and the host's parameter strings.
// The encoding is an exact inverse of a plain decoder and uses only the
// unreserved bytes and "%XX"; the inspection tool's decoder gives back every
// value the sender had to encode. Parameter strings split into the pairs a
// plain reading of "k=v&k=v" gives, a later key winning.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "compose/param_string.h"
#include "core/delivery.h"
#include "fuzz_check.h"
#include "monitor/monitor_message.h"
#include "platform/text.h"

namespace {

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every "%XX" becomes its byte; false when anything else but unreserved
// bytes appears.
bool PlainDecode(std::string_view text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsUnreserved(text[i])) {
      out->push_back(text[i]);
    } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
      out->push_back(static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2])));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

void CheckEncoding(std::string_view text) {
  const std::string encoded = PercentEncode(text);
  std::string decoded;
  FUZZ_CHECK(PlainDecode(encoded, &decoded));
  FUZZ_CHECK(decoded == text);
  bool plain = true;
  for (const char c : text) plain = plain && IsUnreserved(c);
  FUZZ_CHECK(plain == (encoded == text));
  if (text.find_first_of("=&") != std::string_view::npos) FUZZ_CHECK(inspect::DecodeValue(encoded) == text);
}

void CheckParamString(std::string_view bytes) {
  const std::u16string text = platform::Utf8ToUtf16(bytes);
  std::map<std::string, std::string> expected;
  if (!text.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t amp = text.find(u'&', start);
      const std::u16string piece = text.substr(start, amp == std::u16string::npos ? amp : amp - start);
      const size_t eq = piece.find(u'=');
      const std::u16string key = eq == std::u16string::npos ? u"" : piece.substr(0, eq);
      const std::u16string value = eq == std::u16string::npos ? piece : piece.substr(eq + 1);
      expected[platform::Utf16ToUtf8(key)] = platform::Utf16ToUtf8(value);
      if (amp == std::u16string::npos) break;
      start = amp + 1;
    }
  }
  const ParamMap parsed = ParseParamString(text);
  FUZZ_CHECK(parsed.size() == expected.size());
  for (const auto& [key, value] : expected) {
    const auto found = parsed.find(key);
    FUZZ_CHECK(found != parsed.end() && found->second == value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckEncoding(bytes);
  CheckParamString(bytes);
  return 0;
}
