// Stop requests of the simulator on Windows: the console's control events.
// The handler runs on a thread of its own; it notes the request and cancels
// a write of the main thread that is blocked on a full pipe, so the play
// can stop even when its reader stopped reading.
#include "sim/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace sim {
namespace {

std::atomic<int> caught{0};
HANDLE mainThread = nullptr;

int SignalOf(DWORD event) {
  if (event == CTRL_C_EVENT) return SIGINT;
  if (event == CTRL_BREAK_EVENT) return SIGBREAK;
  return SIGTERM;  // the console closes, the user logs off, the system shuts down
}

BOOL WINAPI Note(DWORD event) {
  int none = 0;
  // A second request during one long action ends the process at once.
  if (!caught.compare_exchange_strong(none, SignalOf(event))) return FALSE;
  if (mainThread) CancelSynchronousIo(mainThread);
  return TRUE;
}

}  // namespace

void CatchStopSignals() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(Note, TRUE);
}

int StopSignal() { return caught.load(); }

void DieBy(int) { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

void DieOfClosedOutput() { ExitProcess(ERROR_NO_DATA); }

}  // namespace sim
