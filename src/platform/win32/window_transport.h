// The Windows inspection transport over a given table of the same-user
// check's system calls; the system's instance uses the system's own.
#ifndef TALLYHAWK_PLATFORM_WIN32_WINDOW_TRANSPORT_H
#define TALLYHAWK_PLATFORM_WIN32_WINDOW_TRANSPORT_H

#include <memory>

#include "platform/monitor_transport.h"
#include "platform/win32/same_user.h"

namespace platform::win32 {

std::unique_ptr<InspectionTransport> MakeWindowTransport(const AccountFunctions& accounts);

}  // namespace platform::win32

#endif
