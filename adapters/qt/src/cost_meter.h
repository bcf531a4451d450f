// The GUI-thread time the adapter hands to the reporter, summed for
// costs(). Touched on the GUI thread only.
#ifndef TALLYHAWK_QT_COST_METER_H
#define TALLYHAWK_QT_COST_METER_H

#include <QElapsedTimer>

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt::cost_meter {

Costs& Totals();

// Adds the time from construction to destruction to the host event total
// or, with `timer`, to the timer total.
class Span {
 public:
  explicit Span(bool timer) : timer_(timer) { clock_.start(); }
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

 private:
  bool timer_;
  QElapsedTimer clock_;
};

}  // namespace tallyhawk::qt::cost_meter

#endif
