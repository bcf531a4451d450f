/*
 * Adds each finished Span to one process-wide total; costs() returns a copy, which later spans do
 * not change.
 */
#include "cost_meter.h"

namespace tallyhawk::qt {

namespace cost_meter {

Costs& Totals() {
  static Costs totals;
  return totals;
}

Span::~Span() {
  const qint64 spent = clock_.nsecsElapsed();
  Costs& totals = Totals();
  if (timer_) {
    totals.timerNs += spent;
    ++totals.timerRuns;
    // Only timer runs keep a maximum; host events have just a sum and a count.
    if (spent > totals.longestTimerNs) totals.longestTimerNs = spent;
  } else {
    totals.hostEventNs += spent;
    ++totals.hostEvents;
  }
}

}  // namespace cost_meter

Costs costs() { return cost_meter::Totals(); }

}  // namespace tallyhawk::qt
