// Installs a substitute for one platform facility for the lifetime of the
// object, then puts the system instance back. The substitute is not owned.
// Not for use while other threads use the facility.
#ifndef TALLYHAWK_PLATFORM_TESTING_SCOPED_INSTALL_H
#define TALLYHAWK_PLATFORM_TESTING_SCOPED_INSTALL_H

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/monitor_transport.h"
#include "platform/profile.h"
#include "platform/system_info.h"
#include "platform/thread_timers.h"

namespace platform {

template <typename Facility, void (*Install)(Facility*)>
class ScopedInstall {
 public:
  explicit ScopedInstall(Facility& substitute) { Install(&substitute); }
  ~ScopedInstall() { Install(nullptr); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;
};

using ScopedClock = ScopedInstall<Clock, &SetClock>;
using ScopedFiles = ScopedInstall<Files, &SetFiles>;
using ScopedProfile = ScopedInstall<Profile, &SetProfile>;
using ScopedSystemInfo = ScopedInstall<SystemInfo, &SetSystemInfo>;
using ScopedInspectionTransport = ScopedInstall<InspectionTransport, &SetInspectionTransport>;
using ScopedThreadTimers = ScopedInstall<ThreadTimers, &SetThreadTimers>;

}  // namespace platform

#endif
