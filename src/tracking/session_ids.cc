// Start stamps and session ids from the platform clock.
#include "tracking/session_ids.h"

#include <random>

#include "env/now_ms_string.h"
#include "platform/clock.h"
#include "platform/decimal_text.h"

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
  return platform::DecimalText(nowMs) + platform::DecimalText(draw % 1000);
}

std::u16string MakeSessionId() {
  auto& clock = platform::GetClock();
  const int draw = FirstDraw(clock.TickCount());
  return FormatSessionId(clock.NowMs(), draw);
}

}  // namespace session_ids
