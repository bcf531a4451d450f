// Decimal text of integers, and the saturating leading-integer parse.
#include "platform/decimal_text.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

bool IsBlank(char16_t unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

std::u16string DecimalText(int64_t value) {
  std::u16string text;
  AssignDecimal(value, text);
  return text;
}

int32_t ParseLeadingInt(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  // Accumulated as a magnitude that stops growing once it passes the range.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at)
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[at] - u'0');
  if (negative) return static_cast<int32_t>(-std::min(magnitude, kLimit));
  return static_cast<int32_t>(std::min(magnitude, kLimit - 1));
}

}  // namespace platform
