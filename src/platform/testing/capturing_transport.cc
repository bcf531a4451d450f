// The capturing inspection transport.
#include "platform/testing/capturing_transport.h"

namespace platform {

// Copies the views into owned strings, since the caller's buffers need not outlive the call, and
// appends them under lock_. Sends copies the list under the same lock, so reading may overlap
// sending.
InspectionSendResult CapturingTransport::Send(std::u16string_view windowClass,
                                              std::u16string_view windowTitle, uint32_t dataTag,
                                              std::string_view message) {
  std::lock_guard<std::mutex> guard(lock_);
  sends_.push_back(
      {std::u16string(windowClass), std::u16string(windowTitle), dataTag, std::string(message)});
  return InspectionSendResult::kSent;
}

std::vector<InspectionSend> CapturingTransport::Sends() const {
  std::lock_guard<std::mutex> guard(lock_);
  return sends_;
}

}  // namespace platform
