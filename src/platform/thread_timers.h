// Repeating thread timers: an expiry runs on the thread that set the timer,
// from that thread's own loop (its message loop, or a RunDue call), never on
// another thread. Due times follow the platform clock's tick count, so a
// virtual clock drives them too.
#ifndef TALLYHAWK_PLATFORM_THREAD_TIMERS_H
#define TALLYHAWK_PLATFORM_THREAD_TIMERS_H

#include <cstdint>
#include <string_view>

namespace platform {

using TimerProc = void (*)(void* context, uintptr_t id);

class ThreadTimers {
 public:
  virtual ~ThreadTimers() = default;
  // Starts a repeating timer of the calling thread; returns its id (never 0),
  // or 0 when no timer can be made.
  virtual uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) = 0;
  // Stops a timer of the calling thread; unknown ids are ignored.
  virtual void Kill(uintptr_t id) = 0;
  // Runs the calling thread's due timers, each at most once per call.
  virtual void RunDue() = 0;
  // Milliseconds until the calling thread's next expiry; 0 if due, -1 if none.
  virtual int32_t NextDelayMs() = 0;
};

// What a host does so that its UI thread runs these timers, in one
// sentence a diagnostic can give it: each backend's own loop wiring.
std::string_view HostTimerLoopAdvice();

ThreadTimers& GetThreadTimers();
// Installs a substitute (not owned); null restores the system service.
void SetThreadTimers(ThreadTimers* timers);

}  // namespace platform

#endif
