// Reading a leading decimal integer out of UTF-16 text, the way the
// settings cache reads back the counters it holds as text.
#ifndef TALLYHAWK_HOST_DECIMAL_TEXT_H
#define TALLYHAWK_HOST_DECIMAL_TEXT_H

#include <cstdint>
#include <string_view>

namespace Tallyhawk {

// Optional leading white space (space, tab, line feed, vertical tab, form
// feed, carriage return), an optional sign, then digits up to the first
// non-digit. No digits gives 0; a value beyond 32 bits saturates at
// INT32_MIN or INT32_MAX.
int32_t ParseLeadingInt(std::u16string_view text);

}  // namespace Tallyhawk

#endif
