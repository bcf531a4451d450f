// Thread timers on Windows. The reporter's timers (the ten-minute settings
// flush, the one-second rescan) run from a system thread timer
// (SetTimer(NULL, ...)) of the thread that armed them, which for a host is
// its UI thread: the WM_TIMER messages of the message loop the host already
// runs on that thread run them, so there is nothing to wire. Without that
// loop no scan runs: no "zr_imp", "zr_pgin" or "zr_pgout".
#ifndef TALLYHAWK_MESSAGE_LOOP_H
#define TALLYHAWK_MESSAGE_LOOP_H

#include "tallyhawk/com.h"

#endif
