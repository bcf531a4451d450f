// The module's one diagnostic output: a debug log that is off unless the
// environment variable TALLYHAWK_LOG names a destination, "stderr" or a file
// path (opened for appending). A library inside someone else's process
// writes nothing to its standard streams uninvited.
#ifndef TALLYHAWK_PLATFORM_DEBUG_LOG_H
#define TALLYHAWK_PLATFORM_DEBUG_LOG_H

#include <functional>
#include <string_view>

namespace platform::debug_log {

// True when lines go somewhere. The environment is read on the first call.
bool Enabled();

// Writes one line; a newline is added. Any thread; lines never interleave.
// Does nothing when the log is off or its file cannot be opened.
void Line(std::string_view text);

// Writes `text` the first time `key` is given in this process, so a fault
// that repeats on every event is told once. Any thread.
void Once(std::string_view key, std::string_view text);

// Tests: send lines to `sink` instead of the environment's destination (an
// empty function goes back to the environment, read again at the next line)
// and forget which keys Once has seen.
using Sink = std::function<void(std::string_view line)>;
void SetSinkForTesting(Sink sink);

}  // namespace platform::debug_log

#endif
