// How the simulator prints delivered events: a readable timeline line per
// event, or one JSON object per line.
#ifndef TALLYHAWK_TOOLS_SIM_OUTPUT_H
#define TALLYHAWK_TOOLS_SIM_OUTPUT_H

#include <string>
#include <vector>

#include "fakehost/recording_channel.h"

namespace sim {

// The keys an event carries of its own (beyond the common ones), in the
// order the catalogue writes them.
std::vector<std::string> OwnKeys(const std::string& eventName);

// "mm:ss.mmm" of a virtual time in ms.
std::string FormatTime(int64_t ms);

// One line: time, name, own keys. With `verbose`, every key follows on its
// own line and "udf_kv" is pretty-printed. Ends with a newline.
std::string FormatTimeline(const fakehost::RecordedEvent& event, bool verbose);

// {"t": <ms>, "event": <name>, "params": {<pairs in delivery order>}}, every
// value the delivered text. With `decode`, a "udf_kv" that holds a JSON
// object is written as that object instead; any other stays text.
std::string FormatJsonLine(const fakehost::RecordedEvent& event, bool decode = false);

// The event with "*" for every non-empty value that differs between runs
// or machines: time stamps, session ids, device and environment values.
fakehost::RecordedEvent MaskVarying(fakehost::RecordedEvent event);

// For comparing runs: the time and name, then "    key = value" per pair in
// delivery order ("udf_kv" as its exact text), varying values masked.
std::string FormatStable(const fakehost::RecordedEvent& event);

// The events of one drain in a form that does not depend on thread timing:
// the worker's queue runs tasks of equal priority out of order once more
// than three wait, and how many wait depends on when the worker woke, so
// which event of a burst took a launch pause varies. Each event is stamped
// with the time the burst was complete (its last delivery) and the burst is
// sorted by the events' stable text.
std::vector<std::string> StableBatch(const std::vector<fakehost::RecordedEvent>& events);

}  // namespace sim

#endif
