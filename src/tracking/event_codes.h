// The table from event code to event name used by the tracking code.
#ifndef TALLYHAWK_TRACKING_EVENT_CODES_H
#define TALLYHAWK_TRACKING_EVENT_CODES_H

#include <optional>
#include <string>

enum EventCode : int {
  kOriginVisit = 1,
  kVisit = 2,
  kActivation = 3,
  kAppIn = 4,
  kAppOut = 5,
  kPageIn = 6,
  kPageOut = 7,
  kExposure = 8,
  kExposureEnd = 9,
  kClick = 10,
  kVideoStart = 11,
  kVideoEnd = 12,
  kTrayActive = 1000,
  kServiceActive = 1001,
};

// The event name of a code, as a post takes it (always present); empty for
// a code not in the table.
const std::optional<std::u16string>& EventCodeName(int code);

#endif
