// INI text: parsing keeps every byte, writes of the entries the format can
// hold are found again after a reparse, every key already in the text that
// was not written keeps its value, and a second parse changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/ini_document.h"
#include "platform/text.h"

namespace {

using Name = std::pair<std::u16string, std::u16string>;  // section, key

// The blanks include \r, so a CRLF line end is trimmed too. The result points into the caller's
// bytes and is empty for blank text.
std::string_view TrimBytes(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Names compare as their trimmed UTF-8 with ASCII letters folded.
std::string Identity(const std::u16string& name) {
  // The copy is needed because the view points into a temporary UTF-8 string that dies with this
  // statement.
  std::string text(TrimBytes(platform::Utf16ToUtf8(name)));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Key of the written map: "Key" and " key" fall together, so a write under one spelling counts for
// the other.
std::pair<std::string, std::string> IdentityOf(const Name& name) {
  return {Identity(name.first), Identity(name.second)};
}

// The (section, key) names that the text's own lines spell, read plainly.
std::vector<Name> NamesInText(std::string_view text) {
  std::vector<Name> names;
  std::optional<std::string_view> section;
  while (!text.empty() && names.size() < 64) {
    const size_t lf = text.find('\n');
    const std::string_view line = TrimBytes(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (!line.empty() && line.front() == '[') {
      const std::string_view inner = line.substr(1);
      // Without a closing bracket find gives npos and the rest of the line is taken, so "[abc" and
      // "[abc] x" both name abc.
      section = TrimBytes(inner.substr(0, inner.find(']')));
    } else if (section && line.find('=') != std::string_view::npos && line.find('=') > 0) {
      // Lines before the first header have no section and are passed over. The key may keep blanks
      // before the '=', which Identity trims.
      names.push_back({platform::Utf8ToUtf16(*section), platform::Utf8ToUtf16(line.substr(0, line.find('=')))});
    }
  }
  return names;
}

std::u16string Units(FuzzedDataProvider& input, size_t most) {
  std::u16string text;
  const size_t length = input.ConsumeIntegralInRange<size_t>(0, most);
  // Stops once the input is spent, since the provider would then return the low end of the range
  // and pad the text with spaces.
  for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
    // Mostly printable ASCII, sometimes any unit (surrogates included).
    text += input.ConsumeBool() ? static_cast<char16_t>(input.ConsumeIntegral<uint16_t>())
                                : static_cast<char16_t>(input.ConsumeIntegralInRange<int>(0x20, 0x7E));
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(4096);
  platform::ini::Document document(text);
  FUZZ_CHECK(document.Text() == text);

  const std::vector<Name> present = NamesInText(text);
  std::map<Name, std::optional<std::u16string>> before;
  // A name that is not found is stored as nullopt, and must then stay not found after the writes.
  for (const Name& name : present) before[name] = document.Find(name.first, name.second);

  std::map<std::pair<std::string, std::string>, std::u16string> written;
  std::vector<Name> writtenNames;
  // The cap counts distinct names, not writes. Each round consumes input, so the loop ends even if
  // CanHold refuses every entry.
  while (input.remaining_bytes() > 0 && written.size() < 16) {
    Name name;
    if (!present.empty() && input.ConsumeBool()) {
      name = present[input.ConsumeIntegralInRange<size_t>(0, present.size() - 1)];
    } else {
      name = {Units(input, 12), Units(input, 12)};
    }
    const std::u16string value = Units(input, 24);
    if (!platform::ini::Document::CanHold(name.first, name.second, value)) continue;
    document.Set(name.first, name.second, value);
    // The value is expected back trimmed, so " a " must be found as "a". A repeated name
    // overwrites its entry, so the last write counts.
    written[IdentityOf(name)] = platform::Utf8ToUtf16(TrimBytes(platform::Utf16ToUtf8(value)));
    writtenNames.push_back(name);
    FUZZ_CHECK(document.Find(name.first, name.second) == written[IdentityOf(name)]);
  }

  const std::string out = document.Text();
  const platform::ini::Document reread(out);
  FUZZ_CHECK(reread.Text() == out);
  for (const auto& [name, value] : before) {
    // Compared by identity, because a write under another case or with extra blanks may have
    // changed this entry.
    if (written.count(IdentityOf(name))) continue;
    FUZZ_CHECK(reread.Find(name.first, name.second) == value);
  }
  for (const Name& name : writtenNames) FUZZ_CHECK(reread.Find(name.first, name.second) == written[IdentityOf(name)]);
  return 0;
}
