// The check behind PumpWatch; differences of ticks are taken modulo 2^32 so
// the watch keeps working across the tick count's wrap.
#include "core/pump_watch.h"

#include <string>

#include "platform/debug_log.h"
#include "platform/thread_timers.h"

namespace core {
namespace {

// True when tick `a` lies before tick `b` (within half the tick range).
bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

void PumpWatch::Armed(uint32_t due) {
  if (settled) return;
  if (!armed || Before(due, dueTick)) dueTick = due;
  armed = true;
}

void PumpWatch::Check(uint32_t nowTick) {
  if (settled || !armed || Before(nowTick, dueTick + kGraceMs)) return;
  settled = true;
  platform::debug_log::Once("timers-not-pumped",
                            "tallyhawk: the reporter's timers are not being run: one fell due more than 5 s ago. " +
                                std::string(platform::HostTimerLoopAdvice()) +
                                "; until then there are no scans, so no zr_imp, zr_pgin or zr_pgout.");
}

}  // namespace core
