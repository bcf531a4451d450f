// The inspection tool's standard streams carry bytes as written on every
// platform (Windows would otherwise turn each "\n" into "\r\n").
#ifndef TALLYHAWK_TOOLS_MONITOR_STANDARD_STREAMS_H
#define TALLYHAWK_TOOLS_MONITOR_STANDARD_STREAMS_H

namespace inspect {

// Once, at the start of main, before anything is written.
void UseBinaryStandardStreams();

}  // namespace inspect

#endif
