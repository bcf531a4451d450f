// The INI text of one file, held line by line as the bytes read, so that a
// write changes only the line of its key (or adds lines) and every other
// line, a byte-order mark and the line ends survive as they were. Shared by
// the file-backed profile and its in-memory substitute.
#ifndef TALLYHAWK_PLATFORM_INI_DOCUMENT_H
#define TALLYHAWK_PLATFORM_INI_DOCUMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

class Document {
 public:
  // `text` is the file's bytes, UTF-8 expected; anything else is kept as is.
  explicit Document(std::string_view text);

  // The trimmed value of the first matching key of the first matching
  // section; names match without regard to ASCII letter case.
  std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
  // Updates the key in place, or adds it after the last line of its
  // section, or appends the section. Call only with names CanHold accepts.
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  std::string Text() const;

  // True when the format can hold the entry: names non-empty after trimming,
  // no line breaks anywhere, no "]" in the section, no "=" in the key and a
  // key that does not start with "[".
  static bool CanHold(std::u16string_view section, std::u16string_view key, std::u16string_view value);

 private:
  struct Line {
    std::string content;  // without its line end
    std::string end;      // "\n", "\r\n", or "" for a last line without one
  };
  std::optional<size_t> FindSection(std::u16string_view section) const;
  void Insert(size_t position, std::string content);

  std::string bom_;
  std::vector<Line> lines_;
  std::string newline_ = "\n";
};

// Optional sign, then decimal digits up to the first non-digit; no digits
// gives `defaultValue`. Values beyond 32 bits wrap modulo 2^32, as the
// platform's own conversion does.
int32_t ParseInt(std::u16string_view text, int32_t defaultValue);

}  // namespace platform::ini

#endif
