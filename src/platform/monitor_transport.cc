// Holder of the process's inspection transport instance.
#include "platform/monitor_transport.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
// Holds the substitute transport, null meaning the system one. The release store pairs with the
// acquire load, so a thread that gets a substitute sees it fully constructed.
std::atomic<InspectionTransport*> installedTransport{nullptr};
}

InspectionTransport& GetInspectionTransport() {
  InspectionTransport* transport = installedTransport.load(std::memory_order_acquire);
  return transport ? *transport : SystemInspectionTransport();
}

void SetInspectionTransport(InspectionTransport* transport) {
  installedTransport.store(transport, std::memory_order_release);
}

}  // namespace platform
