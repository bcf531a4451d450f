#include "qt_host_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>

namespace tallyhawk::qt::testing {
namespace {

int argc = 1;
char arg0[] = "tallyhawk-qt-tests";
char* argv[] = {arg0, nullptr};

}  // namespace

platform::VirtualClock& QtHostTest::Clock() {
  // The worker may use it until exit. Its sleeps leave the UI's time alone:
  // otherwise a rescan timer falls due behind a test's back and, once its
  // descriptor fires in real time, runs inside Settle() on a slow machine.
  static auto* clock = new platform::VirtualClock(platform::VirtualClock::kDefaultStartMs,
                                                  platform::VirtualClock::kDefaultStartTick,
                                                  platform::VirtualClock::SleepMode::OnlyRecorded);
  return *clock;
}

QtHostTest::QtHostTest() {
  settingsDir_ = std::make_unique<platform::TempDir>();
  configHome_ = std::make_unique<platform::ScopedEnv>("XDG_CONFIG_HOME", settingsDir_->Path());
  platform::SetClock(&Clock());
  app_ = std::make_unique<QApplication>(argc, argv);
}

QtHostTest::~QtHostTest() { app_.reset(); }

bool QtHostTest::StayOf(const std::string& lvtm, int64_t ms) {
  int64_t slept = 0;
  for (const uint32_t sleep : Clock().Sleeps()) slept += sleep;
  char* end = nullptr;
  const long long stay = std::strtoll(lvtm.c_str(), &end, 10);
  return !lvtm.empty() && *end == '\0' && stay >= ms && stay <= ms + slept;
}

void QtHostTest::SetUp() {
  options.mainWindows = {QStringLiteral("main")};
  options.channel = &channel;
  options.tickIntervalMs = 0;
}

void QtHostTest::Attach() {
  ASSERT_TRUE(attach(app_.get(), options));
  reporter_ = Ko_GetTallyhawk();
  ASSERT_NE(reporter_, nullptr);
}

void QtHostTest::TearDown() { detach(5000); }

void QtHostTest::Settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

bool QtHostTest::SpinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

void QtHostTest::PassTime(uint32_t ms) {
  Settle();
  Advance(ms);
  Ko_TimerFd();  // lets the descriptor see the virtual time that passed
}

void QtHostTest::Drain() { ASSERT_EQ(reporter_->WaitForDelivery(10000), S_OK); }

std::vector<Event> QtHostTest::Scan() {
  Settle();
  channel.TakeNew();
  Drain();
  channel.TakeNew();
  reporter_->RescanNow();
  Drain();
  return channel.TakeNew();
}

}  // namespace tallyhawk::qt::testing
