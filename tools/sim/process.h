// What the simulator asks of its own process on the operating system: the
// standard streams, a private temporary folder and the separate stream
// that carries the events.
#ifndef TALLYHAWK_TOOLS_SIM_PROCESS_H
#define TALLYHAWK_TOOLS_SIM_PROCESS_H

#include <cstdio>
#include <string>

namespace sim {

// Once, at the start of main: the standard streams carry bytes as written
// (no newline translation), so every platform prints the same stream.
void PrepareStandardStreams();

// A new folder only this user can enter, under the system's temporary
// folder (TMPDIR on POSIX, TMP or TEMP on Windows); "" if none was made.
std::string MakeTempFolder();

// A path as the C runtime's narrow calls take it (UTF-8 on POSIX, the ANSI
// code page on Windows) in UTF-16, as the platform layer takes paths.
std::u16string PathToUtf16(const std::string& path);

// The reporter's worker pool writes diagnostic lines to standard output.
// They go to standard error instead, so that standard output carries the
// events only; the returned stream writes to the original standard output.
std::FILE* SeparateEventStream();

// Right after a write to the event stream failed: true when the failure
// says its reader went away (a closed pipe).
bool OutputWentAway();

}  // namespace sim

#endif
