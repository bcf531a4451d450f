// The operating system's id of the calling thread, for diagnostics.
#ifndef TALLYHAWK_PLATFORM_THREAD_ID_H
#define TALLYHAWK_PLATFORM_THREAD_ID_H

namespace platform {

long CurrentThreadId();

}  // namespace platform

#endif
