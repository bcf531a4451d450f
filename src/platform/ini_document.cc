// Reading and editing INI text: [section] headers, key=value lines, names
// matched without regard to ASCII case, blanks around names and values
// ignored. Lines of any other shape are kept and never match.
#include "platform/ini_document.h"

#include "platform/text.h"

namespace platform::ini {
namespace {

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

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool NameEquals(std::string_view stored, std::u16string_view wanted) {
  const std::u16string decoded = Utf8ToUtf16(stored);
  if (decoded.size() != wanted.size()) return false;
  for (size_t i = 0; i < decoded.size(); ++i)
    if (FoldAscii(decoded[i]) != FoldAscii(wanted[i])) return false;
  return true;
}

// The name of a section header line, or nothing for any other line. A
// header without "]" names the rest of its line.
std::optional<std::string_view> HeaderName(std::string_view content) {
  const std::string_view line = Trim(content);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::string_view inner = line.substr(1);
  return Trim(inner.substr(0, inner.find(']')));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(content.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, Trim(content.substr(equals + 1))};
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

Document::Document(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) {
    bom_ = kBom;
    text.remove_prefix(kBom.size());
  }
  bool newlineKnown = false;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    Line line;
    line.content = text.substr(0, lf);
    if (lf != std::string_view::npos) {
      line.end = "\n";
      if (!line.content.empty() && line.content.back() == '\r') {
        line.content.pop_back();
        line.end = "\r\n";
      }
      if (!newlineKnown) newline_ = line.end, newlineKnown = true;
      text.remove_prefix(lf + 1);
    } else {
      text = std::string_view();
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<size_t> Document::FindSection(std::u16string_view section) const {
  const std::u16string_view wanted = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = HeaderName(lines_[i].content);
    if (name && NameEquals(*name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::u16string> Document::Find(std::u16string_view section, std::u16string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const std::u16string_view wanted = Trim(key);
  for (size_t i = *header + 1; i < lines_.size() && !HeaderName(lines_[i].content); ++i) {
    const auto line = ParseKeyLine(lines_[i].content);
    if (line && NameEquals(line->key, wanted)) return Utf8ToUtf16(line->value);
  }
  return std::nullopt;
}

void Document::Insert(size_t position, std::string content) {
  if (position > 0 && lines_[position - 1].end.empty()) lines_[position - 1].end = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position), Line{std::move(content), newline_});
}

void Document::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string_view wantedKey = Trim(key);
  const std::string keyLine = Utf16ToUtf8(wantedKey) + "=" + Utf16ToUtf8(value);
  const auto header = FindSection(section);
  if (!header) {
    Insert(lines_.size(), "[" + Utf16ToUtf8(Trim(section)) + "]");
    Insert(lines_.size(), keyLine);
    return;
  }
  size_t lastContent = *header;
  for (size_t i = *header + 1; i < lines_.size() && !HeaderName(lines_[i].content); ++i) {
    const auto line = ParseKeyLine(lines_[i].content);
    if (line && NameEquals(line->key, wantedKey)) {
      lines_[i].content = keyLine;
      return;
    }
    if (!Trim(lines_[i].content).empty()) lastContent = i;
  }
  Insert(lastContent + 1, keyLine);
}

std::string Document::Text() const {
  std::string out = bom_;
  for (const Line& line : lines_) out += line.content + line.end;
  return out;
}

bool Document::CanHold(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string_view s = Trim(section);
  const std::u16string_view k = Trim(key);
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
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace platform::ini
