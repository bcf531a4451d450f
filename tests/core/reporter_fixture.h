// A fresh reporter on virtual time with a recording channel, for tests that
// drive it through ITallyhawk.
#ifndef TALLYHAWK_TESTS_CORE_REPORTER_FIXTURE_H
#define TALLYHAWK_TESTS_CORE_REPORTER_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/tallyhawk.h"
#include "fakehost/fake_iterable.h"
#include "fakehost/recording_channel.h"
#include "platform/bstr.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"
#include "support/process_reset.h"
#include "tracking/process_state.h"

// One BSTR owned by the test.
class TestBstr {
 public:
  explicit TestBstr(const char16_t* text) : value_(SysAllocString(platform::OleChars(text))) {}
  TestBstr(const TestBstr&) = delete;
  TestBstr& operator=(const TestBstr&) = delete;
  ~TestBstr() { SysFreeString(value_); }
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

// A reporter on the process's window manager, settings cache and tracking
// values, as the entry point makes one.
inline std::unique_ptr<CTallyhawk> MakeProcessReporter() {
  return std::make_unique<CTallyhawk>(*Ko_GetReportWindowMgr(), CSettingsCache::GetInstance(),
                                      tracking::Process());
}

class ReporterTest : public ::testing::Test {
 protected:
  ReporterTest() {
    ResetProcessStateForTesting();
    reporter_ = MakeProcessReporter();
    reporter_->SetReportChannel(&channel_);
  }

  ~ReporterTest() override {
    reporter_->WaitForDelivery(60000);
    reporter_.reset();
    ResetProcessStateForTesting();
  }

  // Every event delivered since the last call, once the worker is idle.
  std::vector<fakehost::RecordedEvent> Drain() {
    reporter_->WaitForDelivery(60000);
    return channel_.TakeNew();
  }

  // Posts one host event with the given pairs.
  void Report(const char16_t* name, fakehost::FakeIterable::Pairs pairs) {
    fakehost::FakeIterable params(std::move(pairs));
    TestBstr eventName(name);
    ASSERT_EQ(S_OK, reporter_->ReportElementEvent(eventName, &params));
  }

  fakehost::RecordedEvent ReportOne(const char16_t* name, fakehost::FakeIterable::Pairs pairs = {}) {
    Report(name, std::move(pairs));
    std::vector<fakehost::RecordedEvent> events = Drain();
    EXPECT_EQ(1u, events.size());
    return events.empty() ? fakehost::RecordedEvent{} : events.back();
  }

  platform::VirtualClock clock_;
  platform::ScopedClock clockInstalled_{clock_};
  fakehost::RecordingChannel channel_;
  std::unique_ptr<CTallyhawk> reporter_;
};

#endif
