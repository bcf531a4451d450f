// Start stamps and session ids from the platform clock.
#include "tracking/session_ids.h"

#include <cstdio>
#include <random>

#include "env/now_ms_string.h"
#include "platform/clock.h"

namespace session_ids {

void StampStart(tracking::ProcessState& process, std::u16string& coldStartStamp,
                std::u16string& warmStartStamp) {
  if (process.coldStartPending) {
    coldStartStamp = NowMsString();
    process.coldStartPending = false;
  } else {
    warmStartStamp = NowMsString();
  }
}

int FirstDraw(uint32_t tick) {
  // minstd yields 31 bits; its upper 15 give the 0..32767 range of a
  // classic runtime draw.
  std::minstd_rand engine(tick);
  return static_cast<int>((engine() >> 16) & 0x7FFF);
}

std::u16string FormatSessionId(int64_t nowMs, int draw) {
  char buffer[48];
  const int length = std::snprintf(buffer, sizeof buffer, "%lld%d",
                                   static_cast<long long>(nowMs), draw % 1000);
  return std::u16string(buffer, buffer + length);
}

std::u16string MakeSessionId() {
  auto& clock = platform::GetClock();
  const int draw = FirstDraw(clock.TickCount());
  return FormatSessionId(clock.NowMs(), draw);
}

}  // namespace session_ids
