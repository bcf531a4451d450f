/*
 * Keeps wall time and tick count as two atomics that Advance moves together and the setters move
 * separately. SleepMs never blocks: it logs the duration under a lock, then calls Advance if the
 * mode says so.
 */
#include "platform/testing/virtual_clock.h"

namespace platform {

VirtualClock::VirtualClock(int64_t startMs, uint32_t startTick, SleepMode sleepMode)
    : sleepMode_(sleepMode), nowMs_(startMs), tick_(startTick) {}

int64_t VirtualClock::NowMs() { return nowMs_.load(); }

uint32_t VirtualClock::TickCount() { return tick_.load(); }

void VirtualClock::SleepMs(uint32_t ms) {
  {
    std::lock_guard<std::mutex> guard(sleepsLock_);
    sleeps_.push_back(ms);
  }
  if (sleepMode_ == SleepMode::Advances) Advance(ms);
}

void VirtualClock::Advance(uint32_t ms) {
  nowMs_.fetch_add(ms);
  // Unsigned, so it wraps modulo 2^32.
  tick_.fetch_add(ms);
}

void VirtualClock::SetTick(uint32_t tick) { tick_.store(tick); }

void VirtualClock::SetNowMs(int64_t nowMs) { nowMs_.store(nowMs); }

std::vector<uint32_t> VirtualClock::Sleeps() const {
  std::lock_guard<std::mutex> guard(sleepsLock_);
  return sleeps_;
}

}  // namespace platform
