// What the simulator keeps of one scan of the reporter for its picture: the
// host's classification of every object, the one before it, and the events
// the scan's drain delivered.
#ifndef TALLYHAWK_TOOLS_SIM_SCAN_RECORD_H
#define TALLYHAWK_TOOLS_SIM_SCAN_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "fakehost/recording_channel.h"
#include "sim/visibility.h"

namespace sim {

struct ScanRecord {
  int64_t atMs = 0;                  // host time since the session began; < 0: no scan ran
  std::vector<std::string> windows;  // scenario ids of the registered windows
  std::vector<NodeView> views;       // this scan
  std::vector<NodeView> previous;    // the scan before; empty for the first
  // Every event delivered in the drain the scan ran in, in delivery order.
  std::vector<fakehost::RecordedEvent> events;
};

}  // namespace sim

#endif
