// The wireless answer the worker reads from memory: a background thread
// owned by the platform layer refreshes it when asked and due (every
// kRefreshMs while answers come, after a back-off while they do not), so a
// silent or absent bus never keeps the asking thread waiting, except the
// very first question, which waits up to a bound for the first answer.
#ifndef TALLYHAWK_PLATFORM_POSIX_WIRELESS_MONITOR_H
#define TALLYHAWK_PLATFORM_POSIX_WIRELESS_MONITOR_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace platform::posix {

// One answer of the wireless service, immutable once published.
struct WirelessSnapshot {
  struct Device {
    std::string id;
    // The connected networks; nullopt when they could not be read.
    std::optional<std::vector<WirelessNetwork>> networks;
    // The access points of the connected network; nullopt when unreadable.
    std::optional<std::vector<BssEntry>> bss;
  };
  // nullopt when the service did not list its devices (not on the bus).
  std::optional<std::vector<Device>> devices;
};

class WirelessMonitor {
 public:
  static constexpr uint32_t kRefreshMs = 2000;
  // Runs on the monitor's thread only; nullopt when the bus did not answer.
  using Refresh = std::function<std::optional<WirelessSnapshot>()>;

  WirelessMonitor(Refresh refresh, int firstWaitMs);
  // The first question waits as long as `firstWaitMs` says when it is asked.
  WirelessMonitor(Refresh refresh, std::function<int()> firstWaitMs);
  // Tells the thread to stop after its current refresh; never waits for it.
  ~WirelessMonitor();
  WirelessMonitor(const WirelessMonitor&) = delete;
  WirelessMonitor& operator=(const WirelessMonitor&) = delete;

  // The latest answer, null until one came; asks for a refresh when due.
  // Any thread. Only the first call waits (up to firstWaitMs).
  std::shared_ptr<const WirelessSnapshot> Current();
  // The same question, answered with the number of the latest answer: 1
  // until one came, then one more for each answer published. Two calls that
  // give the same number saw the same answer.
  uint64_t CurrentNumber();

  // Tests: refreshes asked for so far, and a wait (up to `limitMs`) until
  // no refresh is asked for or running.
  int Requests();
  bool WaitUntilIdle(int limitMs);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);
  // Starts the thread at the first question, which waits for the first
  // answer; asks for a refresh when one is due. `hold` holds the lock.
  void Ask(std::unique_lock<std::mutex>& hold);
  std::shared_ptr<Shared> shared_;
  const std::function<int()> firstWaitMs_;
};

}  // namespace platform::posix

#endif
