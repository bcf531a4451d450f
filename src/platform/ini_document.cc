// Reading and editing INI text: [section] headers, key=value lines, names
// matched by NameKey, blanks around names and values ignored. Lines of any
// other shape are kept and never match.
#include "platform/ini_document.h"

#include "platform/text.h"

namespace platform::ini {
namespace {

// Keeps the document as lines with their own line ends, so Text gives back an unedited document
// byte for byte. The constructor cuts the text at each LF and hands the lines to AddLine, which
// files them under the preamble or the latest section and indexes their names by NameKey. Find and
// Set look names up in those indexes, whose values are positions in sections_ and in a section's
// body, so an edit must not shift a line that is already indexed.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::string_view();
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::u16string_view Trim(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; };
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Bytes of multi-byte UTF-8 characters are 0x80 or above, outside A to Z, so folding cannot damage
// them; "É" and "é" stay different names.
std::string FoldAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The name of a section header line, or nothing for any other line. A
// header without "]" names the rest of its line.
std::optional<std::string_view> HeaderName(std::string_view content) {
  const std::string_view line = Trim(content);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::string_view inner = line.substr(1);
  // What follows the first "]" is ignored: "[ Main ] x" gives "Main". "[]" gives an empty name but
  // is still a header and starts a section.
  return Trim(inner.substr(0, inner.find(']')));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  // The first "=" splits the line, so a value may contain more of them: "a = b=c" gives key "a"
  // and value "b=c". "a=" is a key with an empty value, while "=b" is no key line.
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(content.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, Trim(content.substr(equals + 1))};
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Concatenation by appending into one reserved string.
std::string Joined(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view part : parts) out.append(part);
  return out;
}

}  // namespace

std::string NameKey(std::u16string_view name) { return FoldAscii(Utf16ToUtf8(Trim(name))); }

std::string NameKey(std::string_view storedUtf8) {
  // The trip through UTF-16 and back ends in the same conversion as the other overload, so stored
  // and requested names give comparable keys.
  return FoldAscii(Utf16ToUtf8(Utf8ToUtf16(Trim(storedUtf8))));
}

Document::Document(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) {
    bom_ = kBom;
    text.remove_prefix(kBom.size());
  }
  bool newlineKnown = false;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    Line line;
    line.content = std::string(text.substr(0, lf));
    if (lf != std::string_view::npos) {
      line.end = "\n";
      if (!line.content.empty() && line.content.back() == '\r') {
        line.content.pop_back();
        line.end = "\r\n";
      }
      // The first line end found becomes the one for added lines; a text without any keeps the
      // default "\n".
      if (!newlineKnown) newline_ = line.end, newlineKnown = true;
      text.remove_prefix(lf + 1);
    } else {
      text = std::string_view();
    }
    AddLine(std::move(line));
  }
}

void Document::AddLine(Line line) {
  if (const auto name = HeaderName(line.content)) {
    // The name is a view into line.content, so its key must be made before the line is moved.
    // emplace keeps the first entry, so a repeated section is stored but lookups go to the earlier
    // one.
    sectionIndex_.emplace(NameKey(*name), sections_.size());
    sections_.push_back(Section{std::move(line), {}, {}});
    return;
  }
  if (sections_.empty()) {
    preamble_.push_back(std::move(line));
    return;
  }
  Section& section = sections_.back();
  // Indexed before the push, while body.size() is still the position this line will get; a
  // repeated key leaves the first entry in place.
  if (const auto keyLine = ParseKeyLine(line.content))
    section.keys.emplace(NameKey(keyLine->key), section.body.size());
  section.body.push_back(std::move(line));
}

Document::Line& Document::LastLine() {
  // Needs at least one line in the document; Set checks that before calling.
  if (sections_.empty()) return preamble_.back();
  Section& last = sections_.back();
  return last.body.empty() ? last.header : last.body.back();
}

Document::Line Document::NewLine(std::string content) { return Line{std::move(content), newline_}; }

std::optional<std::u16string> Document::Find(std::u16string_view section, std::u16string_view key) const {
  const auto sectionAt = sectionIndex_.find(NameKey(section));
  if (sectionAt == sectionIndex_.end()) return std::nullopt;
  const Section& found = sections_[sectionAt->second];
  const auto keyAt = found.keys.find(NameKey(key));
  if (keyAt == found.keys.end()) return std::nullopt;
  // Parsing again succeeds because an indexed line either passed ParseKeyLine in AddLine or was
  // written by Set with a name CanHold accepts.
  return Utf8ToUtf16(ParseKeyLine(found.body[keyAt->second].content)->value);
}

void Document::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  // The key is trimmed but the value is written as given. Find trims it on reading, so " x " is
  // stored with its blanks and comes back as "x".
  std::string keyLine = Joined({Utf16ToUtf8(Trim(key)), "=", Utf16ToUtf8(value)});
  std::string keyName = NameKey(key);
  const auto sectionAt = sectionIndex_.find(NameKey(section));
  if (sectionAt == sectionIndex_.end()) {
    if (!preamble_.empty() || !sections_.empty()) {
      Line& last = LastLine();
      // Without a line end here, the new header would join the last line: "a=1" would become
      // "a=1[S]" and the section would be lost on the next parse.
      if (last.end.empty()) last.end = newline_;
    }
    AddLine(NewLine(Joined({"[", Utf16ToUtf8(Trim(section)), "]"})));
    // Relies on the call before it having made the new section the last one, which is where
    // AddLine puts and indexes a key line.
    AddLine(NewLine(std::move(keyLine)));
    return;
  }
  Section& found = sections_[sectionAt->second];
  if (const auto keyAt = found.keys.find(keyName); keyAt != found.keys.end()) {
    found.body[keyAt->second].content = std::move(keyLine);
    return;
  }
  // After the last non-blank line; the blank lines that follow hold no
  // keys, so no index moves.
  size_t at = found.body.size();
  while (at > 0 && Trim(found.body[at - 1].content).empty()) --at;
  // For a body of "a=1" and two blank lines, at is 1 and the new key goes right below "a=1"; a
  // body with nothing but blank lines gives 0, directly below the header.
  Line& before = at == 0 ? found.header : found.body[at - 1];
  if (before.end.empty()) before.end = newline_;
  found.body.insert(found.body.begin() + static_cast<std::ptrdiff_t>(at), NewLine(std::move(keyLine)));
  found.keys.emplace(std::move(keyName), at);
}

std::string Document::Text() const {
  size_t size = bom_.size();
  auto measure = [&size](const Line& line) { size += line.content.size() + line.end.size(); };
  for (const Line& line : preamble_) measure(line);
  for (const Section& section : sections_) {
    measure(section.header);
    for (const Line& line : section.body) measure(line);
  }
  std::string out;
  out.reserve(size);
  out.append(bom_);
  auto write = [&out](const Line& line) { out.append(line.content).append(line.end); };
  for (const Line& line : preamble_) write(line);
  for (const Section& section : sections_) {
    write(section.header);
    for (const Line& line : section.body) write(line);
  }
  return out;
}

bool Document::CanHold(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string_view s = Trim(section);
  const std::u16string_view k = Trim(key);
  // Line breaks are looked for in the untrimmed text, since Trim would hide a "\r" at either end.
  // A key starting with "[" is refused because AddLine tests for a header before it looks for "=".
  return !s.empty() && !k.empty() && !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
         s.find(u']') == std::u16string_view::npos && k.find(u'=') == std::u16string_view::npos &&
         k.front() != u'[';
}

int32_t ParseInt(std::u16string_view text, int32_t defaultValue) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  uint32_t magnitude = 0;
  size_t digits = 0;
  for (; digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9'; ++digits)
    magnitude = magnitude * 10u + static_cast<uint32_t>(text[digits] - u'0');
  if (digits == 0) return defaultValue;
  // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1, and "-5" gives 0u - 5,
  // which converts to -5.
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace platform::ini
