// One detached thread per monitor. It shares its state with the monitor, so
// either may go first: a monitor destroyed mid-refresh leaves the thread to
// finish that refresh and end, and process exit never waits for it.
#include "platform/posix/wireless_monitor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/posix/backoff.h"

namespace platform::posix {

struct WirelessMonitor::Shared {
  explicit Shared(Refresh r) : refresh(std::move(r)) {}

  const Refresh refresh;  // called on the thread only
  std::mutex lock;
  std::condition_variable changed;
  // Everything below is guarded by lock.
  std::shared_ptr<const WirelessSnapshot> snapshot;
  uint64_t published = 0;  // answers stored in snapshot so far
  bool started = false;
  bool requested = false;
  bool running = false;
  bool stopping = false;
  int outcomes = 0;
  int requests = 0;
  uint32_t finishedTick = 0;
  Backoff backoff;

  bool Due(uint32_t now) const {
    if (requested || running) return false;
    // A pending back-off decides alone; kRefreshMs applies only while its wait is 0.
    if (backoff.WaitMs() != 0) return backoff.Ready(now);
    // Unsigned subtraction survives the tick count's wrap: finished at 0xFFFFFF00 and asked at
    // 0x00000700 gives 2048 ms, which is due.
    return static_cast<uint32_t>(now - finishedTick) >= kRefreshMs;
  }
  void Request() {
    requested = true;
    ++requests;
    changed.notify_all();
  }
};

WirelessMonitor::WirelessMonitor(Refresh refresh, int firstWaitMs)
    : WirelessMonitor(std::move(refresh), [firstWaitMs] { return firstWaitMs; }) {}

WirelessMonitor::WirelessMonitor(Refresh refresh, std::function<int()> firstWaitMs)
    : shared_(std::make_shared<Shared>(std::move(refresh))), firstWaitMs_(std::move(firstWaitMs)) {}

WirelessMonitor::~WirelessMonitor() {
  std::lock_guard<std::mutex> hold(shared_->lock);
  // Set under the lock, so the thread cannot miss it between testing its condition and going to
  // sleep.
  shared_->stopping = true;
  shared_->changed.notify_all();
}

std::shared_ptr<const WirelessSnapshot> WirelessMonitor::Current() {
  std::unique_lock<std::mutex> hold(shared_->lock);
  Ask(hold);
  return shared_->snapshot;
}

uint64_t WirelessMonitor::CurrentNumber() {
  std::unique_lock<std::mutex> hold(shared_->lock);
  Ask(hold);
  return shared_->published + 1;
}

void WirelessMonitor::Ask(std::unique_lock<std::mutex>& hold) {
  Shared& s = *shared_;
  if (!s.started) {
    s.started = true;
    s.Request();
    std::thread(Run, shared_).detach();
    // The wait releases the lock so the thread can begin. It counts outcomes, not answers, so a
    // failed first refresh ends it early. Another caller arriving meanwhile finds `started` set
    // and goes on without waiting, with a null snapshot.
    s.changed.wait_for(hold, std::chrono::milliseconds(firstWaitMs_()),
                       [&s] { return s.outcomes > 0; });
  } else if (s.Due(GetClock().CoarseTickCount())) {
    s.Request();
  }
}

int WirelessMonitor::Requests() {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->requests;
}

bool WirelessMonitor::WaitUntilIdle(int limitMs) {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> hold(s.lock);
  return s.changed.wait_for(hold, std::chrono::milliseconds(limitMs),
                            [&s] { return !s.requested && !s.running; });
}

void WirelessMonitor::Run(std::shared_ptr<Shared> shared) {
  Shared& s = *shared;
  std::unique_lock<std::mutex> hold(s.lock);
  for (;;) {
    s.changed.wait(hold, [&s] { return s.requested || s.stopping; });
    if (s.stopping) return;
    s.requested = false;
    s.running = true;
    // Unlocked so that askers can read the previous snapshot during a slow refresh; Due refuses
    // new requests while `running` is set.
    hold.unlock();
    std::optional<WirelessSnapshot> answer = s.refresh();
    hold.lock();
    s.running = false;
    ++s.outcomes;
    if (s.stopping) return;
    // Taken after the refresh, so the period counts from its end: after a successful one that took
    // 500 ms, the next starts no sooner than about 2500 ms after it began.
    s.finishedTick = GetClock().CoarseTickCount();
    if (answer) {
      // A new object replaces the old one, so a caller still holding the earlier snapshot sees no
      // change; a failed refresh keeps both the snapshot and its number.
      s.snapshot = std::make_shared<const WirelessSnapshot>(std::move(*answer));
      ++s.published;
      s.backoff.Succeeded();
    } else {
      s.backoff.Failed(s.finishedTick);
    }
    s.changed.notify_all();
  }
}

}  // namespace platform::posix
