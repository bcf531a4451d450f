// Thread timers on Linux. The reporter's timers (the ten-minute settings
// flush, the one-second rescan) belong to the thread that armed them, which
// for a host is its UI thread. Wire these three calls into that thread's
// event loop and expiries run there, never concurrently with host event
// handling:
//
//   GLib:  g_unix_fd_add(Ko_TimerFd(), G_IO_IN, on_ready, NULL);
//          on_ready calls Ko_RunDueTimers() and returns G_SOURCE_CONTINUE.
//   Qt:    a QSocketNotifier on Ko_TimerFd() whose activated() slot calls
//          Ko_RunDueTimers().
//   poll:  poll(..., Ko_NextTimerDelay()) and Ko_RunDueTimers() afterwards.
//
// Without this no scan runs: no "zr_imp", "zr_pgin" or "zr_pgout". A host
// whose loop leaves a due timer unrun for more than 5 s is told once on the
// debug log (TALLYHAWK_LOG=stderr or a file), at its next framework event
// or posted event. Where the system's own message loop runs thread timers
// (Windows), the module has no such calls: that platform's copy of this
// header declares none.
#ifndef TALLYHAWK_MESSAGE_LOOP_H
#define TALLYHAWK_MESSAGE_LOOP_H

#include "tallyhawk/com.h"

extern "C" {
// A descriptor that becomes readable when one of the calling thread's timers
// is due. It stays valid for the life of the thread; -1 if none can be made.
TALLYHAWK_EXPORT int Ko_TimerFd(void);
// Runs the calling thread's due timers and clears the descriptor's readiness.
TALLYHAWK_EXPORT void Ko_RunDueTimers(void);
// Milliseconds until the calling thread's next timer is due: 0 when one is
// due now, -1 when the thread has no timer.
TALLYHAWK_EXPORT int32_t Ko_NextTimerDelay(void);
}

#endif
