// A clock that moves only when told to. By default a sleep moves virtual
// time forward by its duration at once, so a thread that sleeps while every
// other thread waits for it (the simulator drains the worker after each
// action) sees the same times on every run. A clock made with
// `SleepMode::OnlyRecorded` records sleeps and leaves time where it is, for a UI
// thread whose timers must not fall due while the worker sleeps.
#ifndef TALLYHAWK_PLATFORM_TESTING_VIRTUAL_CLOCK_H
#define TALLYHAWK_PLATFORM_TESTING_VIRTUAL_CLOCK_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform {

class VirtualClock : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC, and a tick count of ten minutes since boot.
  static constexpr int64_t kDefaultStartMs = 1767225600000;
  static constexpr uint32_t kDefaultStartTick = 600000;

  enum class SleepMode { Advances, OnlyRecorded };

  explicit VirtualClock(int64_t startMs = kDefaultStartMs, uint32_t startTick = kDefaultStartTick,
                        SleepMode sleepMode = SleepMode::Advances);

  int64_t NowMs() override;
  uint32_t TickCount() override;
  // Records the sleep and, unless only recorded, advances virtual time by `ms`.
  void SleepMs(uint32_t ms) override;

  // Moves both the wall clock and the tick count forward.
  void Advance(uint32_t ms);
  void SetTick(uint32_t tick);
  void SetNowMs(int64_t nowMs);

  // Every duration passed to SleepMs, in call order.
  std::vector<uint32_t> Sleeps() const;

 private:
  const SleepMode sleepMode_;
  std::atomic<int64_t> nowMs_;
  std::atomic<uint32_t> tick_;
  mutable std::mutex sleepsLock_;
  std::vector<uint32_t> sleeps_;  // guarded by sleepsLock_
};

}  // namespace platform

#endif
