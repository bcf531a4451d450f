// The wireless monitor on virtual time: the first question waits for the
// first answer, later ones never wait; refreshes come every two seconds
// while answers come and after a growing back-off while they do not. And
// the NetworkManager source against a bus that accepts and never answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/posix/bus_probe.h"
#include "platform/posix/system_info_sources.h"
#include "platform/posix/wireless_monitor.h"
#include "platform/posix/testing/silent_socket.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/virtual_clock.h"

namespace {

using platform::posix::WirelessMonitor;
using platform::posix::WirelessSnapshot;

class WirelessMonitorTest : public ::testing::Test {
 protected:
  // A refresh that answers while `answering` is set.
  WirelessMonitor::Refresh Scripted() {
    // Runs on the monitor's own thread while the test reads the count and flips the flag, which is
    // why both are atomic.
    return [this]() -> std::optional<WirelessSnapshot> {
      ++refreshes;
      if (!answering) return std::nullopt;
      WirelessSnapshot snapshot;
      snapshot.devices.emplace();
      return snapshot;
    };
  }

  platform::VirtualClock clock;
  // Declared after the clock, so it is destroyed first and the clock is uninstalled while it still
  // exists.
  platform::ScopedClock clockInstalled{clock};
  std::atomic<bool> answering{true};
  std::atomic<int> refreshes{0};
};

TEST_F(WirelessMonitorTest, AnswersComeFromMemoryAndRefreshEveryTwoSeconds) {
  WirelessMonitor monitor(Scripted(), 5000);
  ASSERT_NE(monitor.Current(), nullptr) << "the first question waits for the first answer";
  // Each row adds to the time before it: the questions fall at 0, 1999, 2000 and 2500 ms. Only the
  // one at 2000 starts a second refresh, and the one at 2500 is just 500 ms after it.
  for (const auto& [advance, requests] :
       std::initializer_list<std::pair<uint32_t, int>>{{0, 1}, {1999, 1}, {1, 2}, {500, 2}}) {
    clock.Advance(advance);
    EXPECT_NE(monitor.Current(), nullptr);
    // The refresh must have ended before the count is checked and the clock moves again; otherwise
    // the next step would race with it.
    ASSERT_TRUE(monitor.WaitUntilIdle(5000));
    EXPECT_EQ(monitor.Requests(), requests) << "after " << advance << " ms more";
  }
  EXPECT_EQ(refreshes, 2);
}

TEST_F(WirelessMonitorTest, NoAnswerBacksOffAndKeepsTheLastAnswer) {
  WirelessMonitor monitor(Scripted(), 5000);
  ASSERT_NE(monitor.Current(), nullptr);
  answering = false;
  // The normal two seconds make a refresh due. It is request number 2, it fails, and it starts the
  // back-off.
  clock.Advance(2000);
  monitor.Current();
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  int requests = 2;
  // Each failure doubles the wait. One millisecond before its end a question starts nothing, and
  // at its end it starts exactly one request, which fails and leads to the next longer wait.
  for (uint32_t wait : {1000u, 2000u, 4000u, 8000u}) {
    clock.Advance(wait - 1);
    EXPECT_NE(monitor.Current(), nullptr) << "the last answer stays";
    ASSERT_TRUE(monitor.WaitUntilIdle(5000));
    EXPECT_EQ(monitor.Requests(), requests) << "before " << wait << " ms";
    clock.Advance(1);
    monitor.Current();
    ASSERT_TRUE(monitor.WaitUntilIdle(5000));
    EXPECT_EQ(monitor.Requests(), ++requests) << "after " << wait << " ms";
  }
  answering = true;
  // Long enough for the next doubling after 8000. This refresh succeeds, and the following one
  // comes after the normal 2000 ms, which gives the two extra requests counted below.
  clock.Advance(16000);
  monitor.Current();
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  clock.Advance(2000);
  monitor.Current();
  EXPECT_EQ(monitor.Requests(), requests + 2) << "an answer ends the back-off";
}

// The number moves on with each answer stored and only then: refreshes that
// fail keep it, as they keep the answer.
TEST_F(WirelessMonitorTest, TheAnswerNumberMovesOnWithEachAnswerStored) {
  answering = false;
  WirelessMonitor monitor(Scripted(), 5000);
  // The number is already 1 before anything is stored, so the first answer makes it 2.
  EXPECT_EQ(monitor.CurrentNumber(), 1u) << "no answer yet";
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  answering = true;
  // One failure has been seen, so the first back-off step of 1000 ms is what has to pass.
  clock.Advance(1000);
  // Called only to start the refresh that is due. The number it returns may still be the old one,
  // so it is ignored here and read again once the monitor is idle.
  monitor.CurrentNumber();
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  const std::shared_ptr<const WirelessSnapshot> first = monitor.Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(monitor.CurrentNumber(), 2u);
  EXPECT_EQ(monitor.Current(), first) << "the same number, the same answer";
  answering = false;
  clock.Advance(2000);
  monitor.CurrentNumber();
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  EXPECT_EQ(monitor.CurrentNumber(), 2u) << "a refresh without an answer";
  answering = true;
  // The wait is 1000 ms again, because the answer in between reset the back-off.
  clock.Advance(1000);
  monitor.CurrentNumber();
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  EXPECT_EQ(monitor.CurrentNumber(), 3u);
  // This compares addresses, not contents. Holding the first answer keeps its memory in use, so
  // the new snapshot cannot land at the same address.
  EXPECT_NE(monitor.Current(), first);
}

TEST_F(WirelessMonitorTest, FirstQuestionWaitsOnlyUpToItsBound) {
  std::atomic<bool> release{false};
  // The refresh blocks until the test lets it go, so only the bound of 30 ms can end the first
  // wait. That wait passes in real time although the installed clock is virtual.
  WirelessMonitor monitor(
      [&release]() -> std::optional<WirelessSnapshot> {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return WirelessSnapshot{};
      },
      30);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(monitor.Current(), nullptr);
  EXPECT_EQ(monitor.Current(), nullptr) << "the second question does not wait";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The refresh that missed the bound is not thrown away: once it ends, its answer is stored and
  // served.
  release = true;
  ASSERT_TRUE(monitor.WaitUntilIdle(5000));
  EXPECT_NE(monitor.Current(), nullptr);
}

TEST_F(WirelessMonitorTest, DestroyedWhileRefreshingDoesNotWait) {
  // The refresh can outlive both the monitor and this test body, so it shares ownership of the
  // flag instead of referring to a local.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  auto monitor = std::make_unique<WirelessMonitor>(
      [release]() -> std::optional<WirelessSnapshot> {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::nullopt;
      },
      0);
  // With a bound of 0 this returns at once and leaves the refresh blocked.
  monitor->Current();
  // The flag is set only after this line, so a destructor that joined the refresh would hang here
  // for good.
  monitor.reset();
  *release = true;
}

// A system bus that accepts connections and never answers.
class NetworkManagerSource : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running without its socket.
  void SetUp() override { ASSERT_TRUE(silent.ok()); }

  // The order of the members matters: the path needs the folder, the socket and the environment
  // variable need the path, and destruction runs the other way round.
  platform::TempDir dir;
  const std::string path = dir.Join("bus");
  platform::SilentSocket silent{path, false};
  platform::ScopedEnv bus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path};
};

TEST_F(NetworkManagerSource, SilentBusCostsAtMostTheLimitOnce) {
  std::mutex linesLock;
  std::vector<std::string> lines;  // guarded by linesLock: the monitor's thread writes the line
  platform::debug_log::SetSinkForTesting([&](std::string_view line) {
    std::lock_guard<std::mutex> hold(linesLock);
    lines.emplace_back(line);
  });
  const auto service = platform::posix::LoadNetworkManagerWireless();
  ASSERT_NE(service, nullptr) << "libdbus-1 is installed";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(service->Open(), nullptr) << "no answer: no wireless network";
  const auto first = std::chrono::steady_clock::now() - start;
  // The extra 500 ms leave room for scheduling on a busy machine.
  EXPECT_LE(first, std::chrono::milliseconds(platform::posix::kDeviceQueryLimitMs + 500));
  const auto again = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(service->Open(), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - again,
            std::chrono::milliseconds(platform::posix::kDeviceQueryLimitMs))
      << "ten later questions together wait less than one call could: they read memory";
  // Waits at most about 200 x 10 = 2000 ms, and takes the lock only for each look so that the
  // writing thread can get in.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard<std::mutex> hold(linesLock);
      if (!lines.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the thread's line follows its call
  }
  // The sink refers to the local lock and list, so it has to be removed before they go out of
  // scope.
  platform::debug_log::SetSinkForTesting(nullptr);
  ASSERT_EQ(lines.size(), 1u) << "told once";
  EXPECT_NE(lines[0].find("did not answer"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
}

// After another source spent its whole bound (a silent display), the first
// question to a silent bus waits no further bound: the first event waits
// one bound in all.
TEST_F(NetworkManagerSource, FirstQuestionRightAfterASilentSourceDoesNotWait) {
  const auto service = platform::posix::LoadNetworkManagerWireless();
  ASSERT_NE(service, nullptr) << "libdbus-1 is installed";
  // Plays the part of the other source that has just used up its bound.
  platform::posix::NoteSilentSource();
  EXPECT_EQ(platform::posix::FirstWaitAfterSilenceMs(40), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(service->Open(), nullptr);
  // Half the limit is enough to tell the two cases apart: a question that waited its full bound
  // would take longer.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(platform::posix::kDeviceQueryLimitMs / 2));
  // The silence is measured in real time, and 50 ms is past the bound of 40.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(platform::posix::FirstWaitAfterSilenceMs(40), 40) << "one bound after the silence, waits wait again";
}

TEST(BusProbe, UnixSocketOfTheFirstAddressEntry) {
  struct Row {
    const char* address;
    const char* name;  // nullptr: not a Unix socket
    bool abstract;
  };
  // The keys may come in any order, %20 is decoded to a space, and only the entry before the first
  // semicolon counts. A cut-off escape (%2), one that is not hexadecimal (%zz) or an empty path
  // yields no socket at all, not a damaged name.
  const Row rows[] = {
      {"unix:path=/var/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket", false},
      {"unix:abstract=/tmp/dbus-x1,guid=0123", "/tmp/dbus-x1", true},
      {"unix:guid=0123,path=/run/a%20b", "/run/a b", false},
      {"unix:path=/run/one;unix:path=/run/two", "/run/one", false},
      {"tcp:host=127.0.0.1,port=4444", nullptr, false},
      {"unix:path=/run/bad%2", nullptr, false},
      {"unix:path=/run/bad%zz", nullptr, false},
      {"unix:path=", nullptr, false},
      {"unix:tmpdir=/tmp", nullptr, false},
      {"", nullptr, false},
  };
  for (const Row& row : rows) {
    const auto socket = platform::posix::UnixBusSocket(row.address);
    ASSERT_EQ(socket.has_value(), row.name != nullptr) << row.address;
    if (!socket) continue;
    EXPECT_EQ(socket->name, row.name) << row.address;
    EXPECT_EQ(socket->abstract, row.abstract) << row.address;
  }
}

TEST(BusProbe, ASilentBusIsNotHandedToLibdbus) {
  platform::TempDir dir;
  platform::SilentSocket silent(dir.Join("bus"), false);
  ASSERT_TRUE(silent.ok());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::posix::BusAnswers("unix:path=" + dir.Join("bus"), 30));
  // The lower limit shows that the probe really waited for an answer and did not fail at the
  // connection.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_FALSE(platform::posix::BusAnswers("unix:path=" + dir.Join("absent"), 30));
  // True here does not mean that something answered: the probe judges Unix sockets only and lets
  // other transports through.
  EXPECT_TRUE(platform::posix::BusAnswers("tcp:host=127.0.0.1,port=1", 30)) << "left to libdbus";
}

}  // namespace
