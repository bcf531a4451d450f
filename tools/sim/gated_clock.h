// The simulator's clock: virtual time whose sleeps on other threads (the
// reporter's worker pausing before launch events) wait until the host
// drains the worker. A worker that starts while the host is still inside an
// action therefore cannot move time under it, and every run sees the same
// times. Sleeps on the owner thread advance time at once.
#ifndef TALLYHAWK_TOOLS_SIM_GATED_CLOCK_H
#define TALLYHAWK_TOOLS_SIM_GATED_CLOCK_H

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/testing/virtual_clock.h"

namespace sim {

class GatedClock : public platform::Clock {
 public:
  // `time` is not owned and must outlive this clock. The constructing
  // thread is the owner (the host's UI thread).
  explicit GatedClock(platform::VirtualClock& time);

  int64_t NowMs() override { return time_.NowMs(); }
  uint32_t TickCount() override { return time_.TickCount(); }
  void SleepMs(uint32_t ms) override;

  // While open, sleeps of other threads advance virtual time; while closed
  // they wait. Closed at construction.
  void Open();
  void Close();

 private:
  platform::VirtualClock& time_;
  const std::thread::id owner_;
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;  // guarded by lock_
};

}  // namespace sim

#endif
