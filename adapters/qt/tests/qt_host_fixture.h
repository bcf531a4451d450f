// One Qt application with the adapter attached to the reporter, on virtual
// time, with a private settings folder. Each test runs in its own process
// (the reporter lives as long as its process), so every test starts fresh.
#ifndef TALLYHAWK_QT_TESTS_QT_HOST_FIXTURE_H
#define TALLYHAWK_QT_TESTS_QT_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "platform/testing/temp_dir.h"
#include "platform/testing/virtual_clock.h"
#include "recorder.h"
#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt::testing {

class QtHostTest : public ::testing::Test {
 protected:
  // The application exists before any widget member of a derived fixture.
  QtHostTest();
  ~QtHostTest() override;
  void SetUp() override;
  void TearDown() override;

  // Options the fixture attaches with; a test may change them before Attach.
  Options options;
  void Attach();

  // Lets Qt lay out, show and deliver what is pending, without waiting.
  static void Settle();
  // Runs the event loop until `done` holds; a bound in real time only
  // keeps a broken build from hanging.
  static bool SpinUntil(const std::function<bool()>& done);
  // Lets `ms` of virtual time pass and the reporter's timers that fall due
  // run from the event loop, as they do in a program.
  void PassTime(uint32_t ms);
  // One scan now, then the events it delivered.
  std::vector<Event> Scan();
  // Waits (bounded) until the worker has delivered everything posted.
  void Drain();
  // Moves virtual time forward.
  void Advance(uint32_t ms) { Clock().Advance(ms); }

  // Destroys the application now, as a program that never quits does.
  void DestroyApplication() { app_.reset(); }
  static platform::VirtualClock& Clock();
  // The reporter's worker delays visits and the first app in by sleeping,
  // which moves virtual time too, concurrently with the GUI thread: a stay
  // that spans them lies between `ms` and `ms` plus every sleep so far.
  static bool StayOf(const std::string& lvtm, int64_t ms);
  ITallyhawk* reporter() const { return reporter_; }
  Recorder channel;

 private:
  std::unique_ptr<platform::TempDir> settingsDir_;
  std::unique_ptr<platform::ScopedEnv> configHome_;
  std::unique_ptr<QApplication> app_;
  ITallyhawk* reporter_ = nullptr;
};

}  // namespace tallyhawk::qt::testing

#endif
