// The INI text of one file, parsed once into sections of lines held as the
// bytes read, with an index of section and key names, so that a lookup or a
// write costs a hash lookup and a write changes only the line of its key (or
// adds lines); every other line, a byte-order mark and the line ends survive
// as they were. Shared by the file-backed profile and its in-memory
// substitute.
#ifndef TALLYHAWK_PLATFORM_INI_DOCUMENT_H
#define TALLYHAWK_PLATFORM_INI_DOCUMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::ini {

// The identity of a section or key name: the trimmed name as UTF-8 (a lone
// surrogate becomes U+FFFD, as it does on disk) with ASCII letters folded.
// Names on disk and names asked for go through this one rule, so a name is
// found again as written.
std::string NameKey(std::u16string_view name);
std::string NameKey(std::string_view storedUtf8);

class Document {
 public:
  // `text` is the file's bytes, UTF-8 expected; anything else is kept as is.
  explicit Document(std::string_view text);

  // The trimmed value of the first matching key of the first matching
  // section; names match by NameKey.
  std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
  // Updates the key in place, or adds it after the last non-blank line of
  // its section, or appends the section. Call only with names CanHold
  // accepts.
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  std::string Text() const;

  // True when the format can hold the entry: names non-empty after trimming,
  // no line breaks anywhere, no "]" in the section, no "=" in the key and a
  // key that does not start with "[".
  static bool CanHold(std::u16string_view section, std::u16string_view key, std::u16string_view value);

 private:
  struct Line {
    std::string content;  // without its line end
    std::string_view end;  // "\n", "\r\n", or "" for a last line without one (static text)
  };
  // A header line and the lines up to the next header.
  struct Section {
    Line header;
    std::vector<Line> body;
    std::unordered_map<std::string, size_t> keys;  // NameKey -> first body line of that key
  };

  void AddLine(Line line);
  Line& LastLine();
  Line NewLine(std::string content);

  std::string bom_;
  std::vector<Line> preamble_;  // lines before the first header
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // NameKey -> first section of that name
  std::string_view newline_ = "\n";  // static text
};

// Optional sign, then decimal digits up to the first non-digit; no digits
// gives `defaultValue`. Values beyond 32 bits wrap modulo 2^32, as the
// platform's own conversion does.
int32_t ParseInt(std::u16string_view text, int32_t defaultValue);

}  // namespace platform::ini

#endif
