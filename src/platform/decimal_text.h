// Integers as decimal UTF-16 text and back: the one formatter for every
// number the reporter hands out as text, and a lenient reader of a leading
// integer, as a C runtime reads one.
#ifndef TALLYHAWK_PLATFORM_DECIMAL_TEXT_H
#define TALLYHAWK_PLATFORM_DECIMAL_TEXT_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The longest text of a 64-bit value: a sign and 19 digits.
inline constexpr size_t kDecimalDigits = 20;

// `value` in decimal ("-12", "0", no leading zeros) as ASCII into `digits`;
// returns its length.
inline size_t DecimalDigits(int64_t value, char (&digits)[kDecimalDigits]) {
  return static_cast<size_t>(std::to_chars(digits, digits + kDecimalDigits, value).ptr - digits);
}

// The same text into `out`, replacing its contents and reusing its storage.
inline void AssignDecimal(int64_t value, std::u16string& out) {
  char digits[kDecimalDigits];
  // Widened one by one: assigning the char range would build a temporary.
  out.resize(DecimalDigits(value, digits));
  for (size_t at = 0; at < out.size(); ++at) out[at] = static_cast<char16_t>(digits[at]);
}

std::u16string DecimalText(int64_t value);

// Optional leading white space (space, tab, line feed, vertical tab, form
// feed, carriage return), an optional sign, then digits up to the first
// non-digit. No digits gives 0; a value beyond 32 bits saturates at
// INT32_MIN or INT32_MAX.
int32_t ParseLeadingInt(std::u16string_view text);

}  // namespace platform

#endif
