// The start stamps and session ids every event carries: the cold stamp of
// the first main window of the process, the warm stamp of later ones, and a
// fresh session id at every app in. UI thread only.
#ifndef TALLYHAWK_TRACKING_SESSION_IDS_H
#define TALLYHAWK_TRACKING_SESSION_IDS_H

#include <cstdint>
#include <string>

#include "tracking/process_state.h"

namespace session_ids {

// Sets `coldStartStamp` to now the first time in the process (`process`
// still has its cold start pending), and `warmStartStamp` to now every
// later time.
void StampStart(tracking::ProcessState& process, std::u16string& coldStartStamp,
                std::u16string& warmStartStamp);

// Now ("%lld") followed by the draw modulo 1000 ("%d", not zero-filled).
// The draw comes from a private generator seeded with the tick count, so the
// same millisecond and tick give the same id, and the host's own random
// sequence is left alone.
std::u16string MakeSessionId();

// The first draw (0 to 32767) of the generator seeded with `tick`.
int FirstDraw(uint32_t tick);

// The text of a session id made at `nowMs` with `draw`.
std::u16string FormatSessionId(int64_t nowMs, int draw);

}  // namespace session_ids

#endif
