// The Windows clock: the system time as a FILETIME for now, GetTickCount
// for the tick count, Sleep.
#include <windows.h>

#include "platform/backend.h"

namespace platform {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochOffset = 116444736000000000LL;

class Win32Clock : public Clock {
 public:
  int64_t NowMs() override {
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    const int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kEpochOffset) / 10000;
  }
  uint32_t TickCount() override { return GetTickCount(); }
  void SleepMs(uint32_t ms) override { Sleep(ms); }
};

}  // namespace

Clock& SystemClock() {
  static Win32Clock clock;
  return clock;
}

}  // namespace platform
