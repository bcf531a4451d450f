#include "env/now_ms_string.h"

#include <cstdio>

#include "platform/clock.h"

std::u16string NowMsString() {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%lld",
                                   static_cast<long long>(platform::GetClock().NowMs()));
  return std::u16string(buffer, buffer + length);
}
