/*
 * Reads the platform clock afresh at each call and renders it as decimal text.
 */
#include "env/now_ms_string.h"

#include "platform/clock.h"
#include "platform/decimal_text.h"

std::u16string NowMsString() { return platform::DecimalText(platform::GetClock().NowMs()); }

void NowMsUtf8(std::string& out) {
  char digits[platform::kDecimalDigits];
  // Digits form on the stack, so `out` can reuse its capacity.
  out.assign(digits, platform::DecimalDigits(platform::GetClock().NowMs(), digits));
}
