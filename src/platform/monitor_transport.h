// Hands the inspection copy of an event to the inspection tool's window,
// found by window class and title. Behind one substitutable instance so that
// tests can count or capture the sends.
#ifndef TALLYHAWK_PLATFORM_MONITOR_TRANSPORT_H
#define TALLYHAWK_PLATFORM_MONITOR_TRANSPORT_H

#include <cstdint>
#include <string_view>

namespace platform {

enum class InspectionSendResult {
  kSent,      // the window accepted the message
  kNoWindow,  // no window with that class and title (or not ours)
  kDropped,   // the window did not take it within the bound, or it was too large
};

class InspectionTransport {
 public:
  virtual ~InspectionTransport() = default;
  // Looks the window up and sends it `message` tagged `dataTag`. Waits at
  // most 10 ms for a window that does not take it; never throws for a
  // missing or slow window. Any thread.
  virtual InspectionSendResult Send(std::u16string_view windowClass,
                                    std::u16string_view windowTitle, uint32_t dataTag,
                                    std::string_view message) = 0;
};

InspectionTransport& GetInspectionTransport();
// Installs a substitute (not owned); null restores the system transport.
void SetInspectionTransport(InspectionTransport* transport);

}  // namespace platform

#endif
