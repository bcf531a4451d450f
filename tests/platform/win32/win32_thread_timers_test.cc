// Thread timers on the system's SetTimer, run from a real message loop
// that the test pumps: expiries on the setting thread, ids told apart,
// killing from inside a procedure.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/thread_timers.h"

namespace platform {
namespace {

// Each test passes a Record on its stack as a timer's context; Note appends the expiring id and
// the current thread to it, and the test reads it back after pumping messages or calling RunDue.
// No lock guards the Record, because expiries are expected on the thread that pumps. A timer must
// be killed before its Record leaves scope, or the context pointer would dangle.
struct Record {
  std::vector<uintptr_t> ids;
  DWORD thread = 0;
  bool killInside = false;
};

void Note(void* context, uintptr_t id) {
  auto* record = static_cast<Record*>(context);
  record->ids.push_back(id);
  record->thread = GetCurrentThreadId();
  if (record->killInside) GetThreadTimers().Kill(id);
}

// Pumps this thread's messages until `done` holds or `limitMs` passes.
template <typename Done>
void PumpUntil(Done done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  MSG message;
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, 32 ms.
  while (!done() && GetTickCount() - start < limitMs) {
    // With no handles this wakes on input or after 20 ms, so `done` and the limit are rechecked on
    // a silent queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

TEST(Win32ThreadTimers, FireFromTheMessageLoopOnTheSettingThread) {
  ThreadTimers& timers = GetThreadTimers();
  Record fast;
  Record slow;
  const uintptr_t fastId = timers.Set(10, &Note, &fast);
  // One minute lies far past the 5 s pump, so an entry in `slow` means the timers were mixed up.
  const uintptr_t slowId = timers.Set(60000, &Note, &slow);
  ASSERT_NE(fastId, 0u);
  ASSERT_NE(slowId, 0u);
  EXPECT_NE(fastId, slowId);
  PumpUntil([&] { return fast.ids.size() >= 3; }, 5000);
  timers.Kill(fastId);
  timers.Kill(slowId);
  ASSERT_GE(fast.ids.size(), 3u);
  for (const uintptr_t id : fast.ids) EXPECT_EQ(id, fastId);
  EXPECT_EQ(fast.thread, GetCurrentThreadId());
  EXPECT_TRUE(slow.ids.empty());
}

TEST(Win32ThreadTimers, KilledTimerStopsEvenFromItsOwnProcedure) {
  ThreadTimers& timers = GetThreadTimers();
  Record record;
  record.killInside = true;
  ASSERT_NE(timers.Set(10, &Note, &record), 0u);
  PumpUntil([&] { return !record.ids.empty(); }, 5000);
  // Never done, so it pumps the full 100 ms, time for a surviving timer to add a second id.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(record.ids.size(), 1u);
}

TEST(Win32ThreadTimers, RunDueDispatchesWaitingExpiries) {
  ThreadTimers& timers = GetThreadTimers();
  Record record;
  const uintptr_t id = timers.Set(10, &Note, &record);
  ASSERT_NE(id, 0u);
  // Sleeping dispatches no messages, so the expiry is left for RunDue.
  Sleep(50);
  timers.RunDue();
  timers.Kill(id);
  EXPECT_FALSE(record.ids.empty());
}

TEST(Win32ThreadTimers, AnotherThreadsIdIsNotKilled) {
  ThreadTimers& timers = GetThreadTimers();
  Record record;
  const uintptr_t id = timers.Set(10, &Note, &record);
  ASSERT_NE(id, 0u);
  // Joined before pumping, so an expiry seen afterwards proves the timer outlived the other
  // thread's Kill.
  std::thread([&] { GetThreadTimers().Kill(id); }).join();
  PumpUntil([&] { return !record.ids.empty(); }, 5000);
  timers.Kill(id);
  EXPECT_FALSE(record.ids.empty());
  EXPECT_EQ(timers.Set(10, nullptr, nullptr), 0u);
}

}  // namespace
}  // namespace platform
