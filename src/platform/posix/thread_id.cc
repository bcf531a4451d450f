// Linux thread ids come from gettid.
#include "platform/thread_id.h"

#include <unistd.h>

namespace platform {

long CurrentThreadId() { return static_cast<long>(gettid()); }

}  // namespace platform
