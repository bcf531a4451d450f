// How the simulator ends when it is told to stop: Ctrl-C, SIGTERM and
// SIGHUP (on Windows the console's Ctrl-C, Ctrl-Break and close events, and
// WM_CLOSE to the simulator's hidden window) only note the request, so that the play stops between two actions and the
// temporary settings folder is removed before the process goes (a second
// one during a long action ends it at once, leaving the folder); SIGPIPE is
// ignored, so a write to a reader that went away fails instead of killing
// the process on the spot.
#ifndef TALLYHAWK_TOOLS_SIM_STOP_SIGNALS_H
#define TALLYHAWK_TOOLS_SIM_STOP_SIGNALS_H

namespace sim {

// Once, at the start of main.
void CatchStopSignals();

// The stop signal that arrived first, 0 for none.
int StopSignal();

// Ends the process by `signal` with its default action, so the parent sees
// the death it asked for (a shell's 130 or 143; on Windows
// STATUS_CONTROL_C_EXIT after a console event, 143 after WM_CLOSE).
[[noreturn]] void DieBy(int signal);

// Ends the process as one whose standard output's reader went away: by
// SIGPIPE on POSIX (a shell's 141), with ERROR_NO_DATA on Windows.
[[noreturn]] void DieOfClosedOutput();

}  // namespace sim

#endif
