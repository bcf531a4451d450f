// One bound for the first event, however many device sources are silent:
// the sources are asked in turn on the worker, so without this a desktop
// whose display and bus both accept and never answer would hold its first
// event (and every event queued behind it) for one bound per source.
#include <atomic>
#include <chrono>

#include "platform/posix/system_info_sources.h"

namespace platform::posix {
namespace {

using Clock = std::chrono::steady_clock;

// When a source last spent its whole bound; the epoch while none has.
std::atomic<Clock::rep> lastSilence{0};

}  // namespace

void NoteSilentSource() { lastSilence.store(Clock::now().time_since_epoch().count()); }

int FirstWaitAfterSilenceMs(int limitMs) {
  const Clock::rep silence = lastSilence.load();
  if (silence == 0) return limitMs;
  const auto since = Clock::now() - Clock::time_point(Clock::duration(silence));
  return since < std::chrono::milliseconds(limitMs) ? 0 : limitMs;
}

}  // namespace platform::posix
