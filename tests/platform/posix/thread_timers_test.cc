// The POSIX thread timers on virtual time: periods, wrap of the tick count,
// procedures that kill or set timers while the due ones run, and the
// descriptor a host's event loop polls.
#include "platform/thread_timers.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "platform/posix/pollable_timers.h"
#include "platform/testing/faulty_thread_timers.h"
#include "platform/testing/virtual_clock.h"
#include "tallyhawk/message_loop.h"

namespace platform {
namespace {

// Installs a virtual clock and records every expiry; each timer can carry
// an action run inside its procedure. Kills what it set on teardown, since
// the queue belongs to the test thread and outlives the test.
class ThreadTimersTest : public testing::Test {
 protected:
  void SetUp() override { SetClock(&clock_); }
  // Some tests have already killed their timers by now. Killing an id twice does nothing, so ids_
  // never needs pruning.
  void TearDown() override {
    for (uintptr_t id : ids_) timers_.Kill(id);
    SetClock(nullptr);
  }

  // The action is stored only once the id is known. That is early enough, because procedures run
  // from a run-due call and not from Set itself.
  uintptr_t Set(uint32_t periodMs, std::function<void()> action = {}) {
    const uintptr_t id = timers_.Set(periodMs, &ThreadTimersTest::Proc, this);
    ids_.push_back(id);
    if (action) actions_[id] = std::move(action);
    return id;
  }
  // The expiry is recorded before the action runs, so it counts even when the action throws. An
  // action may call Set with another action: inserting into a std::map leaves the entry being
  // executed in place.
  static void Proc(void* context, uintptr_t id) {
    auto* self = static_cast<ThreadTimersTest*>(context);
    self->fired_.push_back(id);
    if (const auto found = self->actions_.find(id); found != self->actions_.end()) found->second();
  }
  // Clearing first makes the result the expiries of this call alone, in the order they ran.
  std::vector<uintptr_t> RunDue() {
    fired_.clear();
    timers_.RunDue();
    return fired_;
  }

  VirtualClock clock_;
  ThreadTimers& timers_ = GetThreadTimers();
  std::vector<uintptr_t> ids_;
  std::vector<uintptr_t> fired_;
  std::map<uintptr_t, std::function<void()>> actions_;
};

using Ids = std::vector<uintptr_t>;

// A timeout (poll returns 0) and an error (-1) both read as not readable.
bool Readable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, timeoutMs) == 1 && (entry.revents & POLLIN);
}

TEST_F(ThreadTimersTest, TenMinuteTimerFiresEveryTenVirtualMinutes) {
  const uintptr_t flush = Set(600000);
  clock_.Advance(599999);
  EXPECT_EQ(RunDue(), Ids{});
  for (int round = 0; round < 6; ++round) {
    // The first step adds the 1 ms still missing from 599999; the later ones are whole periods.
    clock_.Advance(round == 0 ? 1 : 600000);
    EXPECT_EQ(RunDue(), Ids{flush}) << "round " << round;
    EXPECT_EQ(RunDue(), Ids{});
  }
}

TEST_F(ThreadTimersTest, FiresAtMostOncePerCallAndRestartsFromThen) {
  const uintptr_t id = Set(1000);
  // Five periods have passed, but only one expiry is delivered. The next one is due at 5500 + 1000
  // = 6500, so the delay is 1000 and not the 500 that a fixed grid would give.
  clock_.Advance(5500);
  EXPECT_EQ(RunDue(), Ids{id});
  EXPECT_EQ(RunDue(), Ids{});
  EXPECT_EQ(timers_.NextDelayMs(), 1000);
}

TEST_F(ThreadTimersTest, IdsAreNonZeroAndDistinct) {
  const uintptr_t a = Set(1000);
  const uintptr_t b = Set(1000);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  timers_.Kill(a);
  // The id just released is not handed out again, so a stale id held by a caller does not name the
  // new timer.
  EXPECT_NE(Set(1000), a);
}

TEST_F(ThreadTimersTest, NullProcedureMakesNoTimer) { EXPECT_EQ(timers_.Set(1000, nullptr, this), 0u); }

TEST_F(ThreadTimersTest, NextDelayFollowsTheEarliestTimer) {
  EXPECT_EQ(timers_.NextDelayMs(), -1);
  Set(1000);
  Set(600000);
  EXPECT_EQ(timers_.NextDelayMs(), 1000);
  clock_.Advance(400);
  EXPECT_EQ(timers_.NextDelayMs(), 600);
  // At 5400 ms the first timer is 4400 ms overdue; the delay stops at 0, since a negative value
  // such as -1 means there is no timer.
  clock_.Advance(5000);
  EXPECT_EQ(timers_.NextDelayMs(), 0);
}

TEST_F(ThreadTimersTest, PeriodsAreClampedToTheServiceBounds) {
  // A period of 0 is raised to the lower bound of 10 ms, which keeps a host loop from spinning on
  // a timer that is always due.
  Set(0);
  EXPECT_EQ(timers_.NextDelayMs(), 10);
}

TEST_F(ThreadTimersTest, TickCountWrapIsHarmless) {
  // The timer is set 501 ticks before the wrap, so its due tick is 499. After 999 ms the count
  // reads 498, which is numerically far below the start, yet exactly 1 ms must remain.
  clock_.SetTick(0xFFFFFFFFu - 500);
  const uintptr_t id = Set(1000);
  clock_.Advance(999);
  EXPECT_LT(clock_.TickCount(), 1000u);
  EXPECT_EQ(timers_.NextDelayMs(), 1);
  EXPECT_EQ(RunDue(), Ids{});
  clock_.Advance(1);
  EXPECT_EQ(RunDue(), Ids{id});
}

TEST_F(ThreadTimersTest, KilledTimerNeverFires) {
  const uintptr_t id = Set(1000);
  timers_.Kill(id);
  // Killing again, killing 0 and killing an id that was never issued must all do nothing.
  timers_.Kill(id);
  timers_.Kill(0);
  timers_.Kill(987654321);
  clock_.Advance(5000);
  EXPECT_EQ(RunDue(), Ids{});
  EXPECT_EQ(timers_.NextDelayMs(), -1);
}

TEST_F(ThreadTimersTest, ProcedureKillingItselfFiresOnce) {
  // Declared before the call because the procedure captures it by reference; it holds the id by
  // the time the timer fires.
  uintptr_t rescan = 0;
  rescan = Set(1000, [&] { timers_.Kill(rescan); });
  clock_.Advance(1000);
  EXPECT_EQ(RunDue(), Ids{rescan});
  clock_.Advance(1000);
  EXPECT_EQ(RunDue(), Ids{});
}

TEST_F(ThreadTimersTest, TimerKilledByAnEarlierProcedureIsSkipped) {
  uintptr_t second = 0;
  // Both timers fall due at the same tick and the one set first runs first, so the second is
  // already due when it is killed. A run that worked from a fixed list of due timers would still
  // fire it.
  const uintptr_t first = Set(1000, [&] { timers_.Kill(second); });
  second = Set(1000);
  clock_.Advance(1000);
  EXPECT_EQ(RunDue(), Ids{first});
}

TEST_F(ThreadTimersTest, LongestOverdueRunsFirst) {
  const uintptr_t slow = Set(3000);
  const uintptr_t fast = Set(1000);
  clock_.Advance(3000);
  // The fast timer was due at 1000 and is 2000 ms late, while the slow one is due just now. The
  // order follows the due time, not the order of setting.
  EXPECT_EQ(RunDue(), (Ids{fast, slow}));
}

TEST_F(ThreadTimersTest, TimerSetByAProcedureWaitsForALaterCall) {
  uintptr_t added = 0;
  const uintptr_t first = Set(1000, [&] {
    // The new timer is due at 1010, while the first one is not due again until 2000, so the second
    // run sees the new one alone.
    if (added == 0) added = Set(10);
  });
  clock_.Advance(1000);
  EXPECT_EQ(RunDue(), Ids{first});
  ASSERT_NE(added, 0u);
  clock_.Advance(10);
  EXPECT_EQ(RunDue(), Ids{added});
}

TEST_F(ThreadTimersTest, TimersBelongToTheThreadThatSetThem) {
  uintptr_t foreign = 0;
  int foreignFired = 0;
  auto proc = [](void* context, uintptr_t) { ++*static_cast<int*>(context); };
  // The join comes before foreignFired is read and before the virtual clock moves, so the two
  // threads never touch them at the same time.
  std::thread([&] { foreign = GetThreadTimers().Set(1000, proc, &foreignFired); }).join();
  ASSERT_NE(foreign, 0u);
  const uintptr_t own = Set(1000);
  EXPECT_NE(own, foreign);
  // An id from another thread is unknown to this queue, and killing it must not disturb the
  // thread's own timer.
  timers_.Kill(foreign);
  clock_.Advance(1000);
  EXPECT_EQ(RunDue(), Ids{own});
  EXPECT_EQ(foreignFired, 0);
}

TEST_F(ThreadTimersTest, DescriptorIsReadableOnlyWhileATimerIsDue) {
  const int fd = posix::ThreadTimersPollFd();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd, 0));
  const uintptr_t id = Set(1000);
  EXPECT_FALSE(Readable(fd, 0));
  clock_.Advance(1000);
  // The kernel knows nothing of the virtual clock, so advancing it does not make the descriptor
  // readable. Asking for the descriptor again arms it for the new time, and the number must stay
  // the same for a host that is already polling it.
  EXPECT_EQ(posix::ThreadTimersPollFd(), fd);
  // Armed to expire at once; the wait ends as soon as the kernel says so.
  EXPECT_TRUE(Readable(fd, 5000));
  EXPECT_EQ(RunDue(), Ids{id});
  EXPECT_FALSE(Readable(fd, 0));
  clock_.Advance(1000);
  posix::ThreadTimersPollFd();
  EXPECT_TRUE(Readable(fd, 5000));
  timers_.Kill(id);
  // Kill alone must clear the readiness; the descriptor is not asked for again in between.
  EXPECT_FALSE(Readable(fd, 0));
}

TEST_F(ThreadTimersTest, HostEntryPointsDriveTheCallingThread) {
  EXPECT_EQ(Ko_NextTimerDelay(), -1);
  const int fd = Ko_TimerFd();
  EXPECT_GE(fd, 0);
  EXPECT_EQ(Ko_TimerFd(), fd);
  const uintptr_t id = Set(1000);
  EXPECT_EQ(Ko_NextTimerDelay(), 1000);
  clock_.Advance(1000);
  EXPECT_EQ(Ko_NextTimerDelay(), 0);
  Ko_RunDueTimers();
  // Ko_RunDueTimers does not go through the RunDue helper, so the recorded list is read directly;
  // it starts empty in each test.
  EXPECT_EQ(fired_, Ids{id});
}

// A substitute without a descriptor of its own that forwards to the system
// service: the host keeps polling the descriptor of the timers it set.
TEST_F(ThreadTimersTest, ForwardingSubstituteKeepsTheSystemDescriptor) {
  const int fd = Ko_TimerFd();
  ASSERT_GE(fd, 0);
  FaultyThreadTimers forwarding;
  SetThreadTimers(&forwarding);
  EXPECT_EQ(Ko_TimerFd(), fd);
  // Set here without the fixture's helper, so the id is added by hand for TearDown to kill in the
  // system service.
  ids_.push_back(forwarding.Set(1000, &ThreadTimersTest::Proc, this));
  clock_.Advance(1000);
  EXPECT_EQ(Ko_TimerFd(), fd);
  EXPECT_TRUE(Readable(fd, 5000));
  SetThreadTimers(nullptr);
}

TEST_F(ThreadTimersTest, ExceptionFromAProcedureStopsAtTheHostBoundary) {
  Set(1000, [] { throw std::runtime_error("timer procedure failed"); });
  clock_.Advance(1000);
  EXPECT_NO_THROW(Ko_RunDueTimers());
}

TEST(ThreadTimersHolder, SubstituteReplacesTheSystemService) {
  // The fixed answers 7 and 123 show that the host entry points ask the installed service each
  // time and not the system one.
  struct Counting : posix::PollableThreadTimers {
    uintptr_t Set(uint32_t, TimerProc, void*) override { return 42; }
    void Kill(uintptr_t) override {}
    int PollFd() override { return 7; }
    void RunDue() override { ++runs; }
    int32_t NextDelayMs() override { return 123; }
    int runs = 0;
  } counting;
  SetThreadTimers(&counting);
  Ko_RunDueTimers();
  EXPECT_EQ(Ko_TimerFd(), 7);
  EXPECT_EQ(Ko_NextTimerDelay(), 123);
  // A null pointer brings the system service back, and must do so before the local substitute goes
  // out of scope.
  SetThreadTimers(nullptr);
  EXPECT_EQ(counting.runs, 1);
  EXPECT_NE(&GetThreadTimers(), &counting);
}

}  // namespace
}  // namespace platform
