// Start stamps and session ids on virtual time: the process-wide cold start,
// the id's text form, and the generator seeded from the tick count.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"
#include "tracking/process_state.h"
#include "tracking/session_ids.h"

namespace {

// Checks start stamps and session ids against a virtual clock whose wall time and tick can be set
// apart. StampStart keeps what must outlast one caller in the ProcessState it is given, while
// MakeSessionId takes no arguments and depends on the installed clock alone. The expected ids are
// built from FormatSessionId and FirstDraw, which have tests of their own below.
class SessionIdsTest : public ::testing::Test {
 protected:
  std::u16string NowText() {
    const std::string text = std::to_string(clock_.NowMs());
    return std::u16string(text.begin(), text.end());
  }

  platform::VirtualClock clock_;
  // Declared after `clock_`, which it refers to, so it is also destroyed first.
  platform::ScopedClock clockInstalled_{clock_};
  tracking::ProcessState process_;  // a freshly loaded module's
};

TEST_F(SessionIdsTest, FirstStampIsColdLaterOnesWarm) {
  std::u16string cold, warm;
  session_ids::StampStart(process_, cold, warm);
  EXPECT_EQ(cold, u"1767225600000");
  EXPECT_EQ(warm, u"");

  clock_.Advance(5);
  session_ids::StampStart(process_, cold, warm);
  EXPECT_EQ(cold, u"1767225600000");
  EXPECT_EQ(warm, u"1767225600005");

  clock_.Advance(5);
  session_ids::StampStart(process_, cold, warm);
  EXPECT_EQ(warm, u"1767225600010");
}

TEST_F(SessionIdsTest, ColdStartIsOncePerProcessNotPerOwner) {
  std::u16string firstCold, firstWarm, secondCold, secondWarm;
  session_ids::StampStart(process_, firstCold, firstWarm);
  clock_.Advance(1);
  // The second owner brings empty strings but the same `process_`, which remembers that the cold
  // start is taken; only the warm stamp is filled.
  session_ids::StampStart(process_, secondCold, secondWarm);
  EXPECT_EQ(secondCold, u"");
  EXPECT_EQ(secondWarm, u"1767225600001");
}

TEST_F(SessionIdsTest, SameMillisecondAndTickGiveSameId) {
  const std::u16string first = session_ids::MakeSessionId();
  EXPECT_EQ(session_ids::MakeSessionId(), first);
  clock_.SetTick(clock_.TickCount() + 1);
  const std::u16string otherTick = session_ids::MakeSessionId();
  // Only the 13 digits of time are compared, since two ticks may well give the same draw modulo
  // 1000.
  EXPECT_EQ(otherTick.substr(0, 13), first.substr(0, 13));
}

TEST_F(SessionIdsTest, IdIsTimeFollowedByDrawModuloThousand) {
  for (uint32_t tick : {0u, 1u, 600000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    clock_.SetTick(tick);
    const std::u16string id = session_ids::MakeSessionId();
    EXPECT_EQ(id, session_ids::FormatSessionId(clock_.NowMs(), session_ids::FirstDraw(tick)))
        << "tick " << tick;
    // Thirteen digits of time and one to three of the reduced draw.
    EXPECT_GE(id.size(), 14u);
    EXPECT_LE(id.size(), 16u);
    EXPECT_EQ(id.substr(0, 13), NowText());
  }
}

TEST_F(SessionIdsTest, DrawMultipleOfThousandEndsInSingleZero) {
  // Looks for a tick whose draw is 0, 1000, 2000 and so on, rather than relying on a fixed one.
  uint32_t tick = 0;
  while (session_ids::FirstDraw(tick) % 1000 != 0) ++tick;
  clock_.SetTick(tick);
  EXPECT_EQ(session_ids::MakeSessionId(), NowText() + u"0");
}

TEST(SessionIdFormat, DrawIsReducedAndNotZeroFilled) {
  struct Row {
    int64_t nowMs;
    int draw;
    std::u16string expected;
  };
  // 32767 is reduced to 767, and 7 is added as "7", not "007". Draws 0 and 1000 therefore give the
  // same id. The time is not padded either, so 0 and 5 give "05".
  const Row rows[] = {
      {1767225600000, 0, u"17672256000000"},
      {1767225600000, 7, u"17672256000007"},
      {1767225600000, 42, u"176722560000042"},
      {1767225600000, 999, u"1767225600000999"},
      {1767225600000, 1000, u"17672256000000"},
      {1767225600000, 32767, u"1767225600000767"},
      {0, 5, u"05"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(session_ids::FormatSessionId(row.nowMs, row.draw), row.expected)
        << row.nowMs << " " << row.draw;
  }
}

TEST(SessionIdDraw, StaysInRuntimeRangeAndFollowsTheSeed) {
  int distinct = 0;
  int previous = -1;
  for (uint32_t tick = 0; tick < 2000; ++tick) {
    const int draw = session_ids::FirstDraw(tick);
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, 32767);
    EXPECT_EQ(session_ids::FirstDraw(tick), draw);
    // Counts changes from one tick to the next, not different values: draws 5, 5, 8, 5 would give
    // 3. Starting `previous` at -1 makes the first draw count.
    if (draw != previous) ++distinct;
    previous = draw;
  }
  EXPECT_GT(distinct, 100);
}

}  // namespace
