// An inspection transport that keeps every send and answers each one as
// delivered, so a test reads exactly what would have gone to the inspection
// window. Safe to use from several threads.
#ifndef TALLYHAWK_PLATFORM_TESTING_CAPTURING_TRANSPORT_H
#define TALLYHAWK_PLATFORM_TESTING_CAPTURING_TRANSPORT_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/monitor_transport.h"

namespace platform {

struct InspectionSend {
  std::u16string windowClass;
  std::u16string windowTitle;
  uint32_t dataTag = 0;
  std::string message;
};

class CapturingTransport : public InspectionTransport {
 public:
  InspectionSendResult Send(std::u16string_view windowClass, std::u16string_view windowTitle,
                            uint32_t dataTag, std::string_view message) override;

  // Every send so far, in order.
  std::vector<InspectionSend> Sends() const;

 private:
  mutable std::mutex lock_;
  std::vector<InspectionSend> sends_;  // guarded by lock_
};

}  // namespace platform

#endif
