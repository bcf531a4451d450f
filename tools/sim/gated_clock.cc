// Virtual time that other threads may move only while the host waits.
#include "sim/gated_clock.h"

namespace sim {

GatedClock::GatedClock(platform::VirtualClock& time)
    : time_(time), owner_(std::this_thread::get_id()) {}

void GatedClock::SleepMs(uint32_t ms) {
  if (std::this_thread::get_id() != owner_) {
    std::unique_lock<std::mutex> guard(lock_);
    opened_.wait(guard, [this] { return open_; });
  }
  time_.SleepMs(ms);
}

void GatedClock::Open() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
  }
  opened_.notify_all();
}

void GatedClock::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  open_ = false;
}

}  // namespace sim
