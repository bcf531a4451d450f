// Substitutes shared by the pipeline tests: a profile that counts its reads
// and an inspection transport that captures its sends.
#ifndef TALLYHAWK_TESTS_CORE_PIPELINE_FAKES_H
#define TALLYHAWK_TESTS_CORE_PIPELINE_FAKES_H

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/inspection_transport.h"
#include "platform/profile.h"

namespace pipeline_testing {

// Answers every integer read with `intValue` and counts the reads.
class CountingProfile : public platform::Profile {
 public:
  // Only reads of the inspection switch are counted; other keys get the same answer uncounted. The
  // lock lets a worker thread read while the test asks for the count.
  int32_t GetInt(const std::u16string& path, const std::u16string& section,
                 const std::u16string& key, int32_t defaultValue) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (section == u"zr_jw_spy_tool" && key == u"switch") ++switchReads_;
    lastPath_ = path;
    return intValue.value_or(defaultValue);
  }
  std::u16string GetString(const std::u16string&, const std::u16string&, const std::u16string&,
                           const std::u16string& defaultValue, size_t) override {
    return defaultValue;
  }
  // Reports success but stores nothing, so a write never changes what later reads return.
  bool WriteStrings(const std::u16string&, const std::vector<Entry>&) override { return true; }

  int SwitchReads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return switchReads_;
  }

  // While this is empty, each integer read returns the caller's default, as if the setting were
  // absent.
  std::optional<int32_t> intValue;

 private:
  std::mutex mutex_;
  int switchReads_ = 0;
  std::u16string lastPath_;
};

// Owns its strings, because the transport receives views that need not outlive the call.
struct Send {
  std::u16string windowClass;
  std::u16string windowTitle;
  uint32_t dataTag = 0;
  std::string message;
};

class CapturingTransport : public platform::InspectionTransport {
 public:
  platform::InspectionSendResult Send(std::u16string_view windowClass,
                                      std::u16string_view windowTitle, uint32_t dataTag,
                                      std::string_view message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sends_.push_back(
        {std::u16string(windowClass), std::u16string(windowTitle), dataTag, std::string(message)});
    // The sender is told that every message arrived, so no failure path is exercised through this
    // fake.
    return platform::InspectionSendResult::kSent;
  }
  // Returns a copy taken under the lock, so the caller can inspect it while sends continue. The
  // qualified type is needed because the member function Send hides the struct's name here.
  std::vector<pipeline_testing::Send> Sends() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sends_;
  }

 private:
  std::mutex mutex_;
  std::vector<pipeline_testing::Send> sends_;
};

}  // namespace pipeline_testing

#endif
