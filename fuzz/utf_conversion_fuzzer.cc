// The one UTF-16 <-> UTF-8 converter against the independent reference: the
// input read as UTF-8 bytes and as UTF-16 units must convert exactly as the
// reference does, and well-formed text must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/text.h"
#include "utf_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string units = platform::Utf8ToUtf16(bytes);
  FUZZ_CHECK(units == reference::EncodeUtf16(reference::DecodeUtf8(bytes)));
  if (reference::IsUtf8(bytes)) FUZZ_CHECK(platform::Utf16ToUtf8(units) == bytes);

  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string narrow = platform::Utf16ToUtf8(wide);
  FUZZ_CHECK(narrow == reference::EncodeUtf8(reference::DecodeUtf16(wide)));
  FUZZ_CHECK(reference::IsUtf8(narrow));
  FUZZ_CHECK(platform::Utf8ToUtf16(narrow) == reference::EncodeUtf16(reference::DecodeUtf16(wide)));
  return 0;
}
