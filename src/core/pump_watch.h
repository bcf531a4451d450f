// Tells a host, once, that its UI loop never runs the reporter's timers: a
// timer fell due and more than five seconds later it still had not run, so
// no scan happens and no impression, page in or page out is reported.
#ifndef TALLYHAWK_CORE_PUMP_WATCH_H
#define TALLYHAWK_CORE_PUMP_WATCH_H

#include <cstdint>

namespace core {

// UI thread only. Ticks are the platform clock's 32-bit tick count.
class PumpWatch {
 public:
  static constexpr uint32_t kGraceMs = 5000;

  // A timer was armed to fall due at `dueTick`; the earliest one counts.
  void Armed(uint32_t dueTick);
  // A timer ran: the loop pumps them, and the watch has nothing more to do.
  void Pumped() { settled = true; }
  // Writes the diagnostic to the debug log when the earliest due timer has
  // waited kGraceMs without running. One test of a flag once settled.
  void Check(uint32_t nowTick);
  // Whether a Check can still write it: a timer was armed and none has run
  // yet. Lets a caller skip reading the clock otherwise.
  bool Watching() const { return armed && !settled; }

 private:
  bool settled = false;
  bool armed = false;
  uint32_t dueTick = 0;
};

}  // namespace core

#endif
