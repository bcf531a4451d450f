// Windows thread ids come from GetCurrentThreadId.
#include "platform/thread_id.h"

#include <windows.h>

namespace platform {

long CurrentThreadId() { return static_cast<long>(GetCurrentThreadId()); }

}  // namespace platform
