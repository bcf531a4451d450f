// The in-memory profile behaves like the file-backed one and fails on cue.
#include "platform/testing/memory_profile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs the in-memory profile through reads, writes, forced failures and refused input. Each path
// holds INI text that a test can set and inspect directly through SetText, SetValue, Text and
// Value, which leave the counters alone. The ordinary profile calls go the counted way, and their
// writes can be made to fail.
TEST(MemoryProfile, ReadsAndWritesTheSameText) {
  MemoryProfile profile;
  EXPECT_EQ(profile.GetInt(u"/c.ini", u"s", u"k", 4), 4);
  profile.SetText(u"/c.ini", "; keep\n[S]\nK=12\n");
  EXPECT_EQ(profile.GetInt(u"/c.ini", u"s", u"k", 4), 12);
  // The limit of one character cuts 12 down to 1.
  EXPECT_EQ(profile.GetString(u"/c.ini", u"s", u"k", u"", 1), u"1");
  EXPECT_TRUE(profile.WriteStrings(u"/c.ini", {{u"s", u"k", u"13"}, {u"t", u"x", u"y"}}));
  EXPECT_EQ(profile.Text(u"/c.ini"), "; keep\n[S]\nk=13\n[t]\nx=y\n");
  EXPECT_EQ(profile.Reads(), 3);
  // Two entries written in one call make one replacement.
  EXPECT_EQ(profile.Replacements(), 1);
}

TEST(MemoryProfile, FailingWritesChangeNothing) {
  MemoryProfile profile;
  profile.SetText(u"/c.ini", "[s]\nk=1\n");
  profile.SetWritesFail(true);
  EXPECT_FALSE(profile.WriteString(u"/c.ini", u"s", u"k", u"2"));
  EXPECT_EQ(profile.Text(u"/c.ini"), "[s]\nk=1\n");
  profile.SetWritesFail(false);
  EXPECT_TRUE(profile.WriteString(u"/c.ini", u"s", u"k", u"2"));
  EXPECT_EQ(profile.Replacements(), 1);
}

TEST(MemoryProfile, ValuesSetAndReadBackPastFaultsAndCounters) {
  MemoryProfile profile;
  profile.SetWritesFail(true);
  // Stored although writes are set to fail, so a test can prepare data at any point.
  profile.SetValue(u"/c.ini", u"s", u"k", u"7");
  EXPECT_EQ(profile.Value(u"/c.ini", u"S", u"K"), u"7");
  EXPECT_EQ(profile.Value(u"/c.ini", u"s", u"other"), std::nullopt);
  EXPECT_EQ(profile.Value(u"/d.ini", u"s", u"k"), std::nullopt);
  EXPECT_EQ(profile.Reads(), 0);
  EXPECT_EQ(profile.Replacements(), 0);
  EXPECT_TRUE(profile.Paths().empty());

  EXPECT_EQ(profile.GetInt(u"/c.ini", u"s", u"k", 0), 7);
  EXPECT_EQ(profile.GetString(u"/d.ini", u"s", u"k", u"", 9), u"");
  EXPECT_FALSE(profile.WriteString(u"/e.ini", u"s", u"k", u"1"));
  // The count is per section and key across files: one read in /c.ini and one in /d.ini, where the
  // key does not exist.
  EXPECT_EQ(profile.Reads(u"s", u"k"), 2);
  EXPECT_EQ(profile.Reads(u"s", u"other"), 0);
  // A path is listed once an ordinary call names it, even if the read found nothing or the write
  // failed.
  EXPECT_EQ(profile.Paths(), (std::set<std::u16string>{u"/c.ini", u"/d.ini", u"/e.ini"}));
}

TEST(MemoryProfile, EmptyPathAndUnwritableEntriesAreRefused) {
  MemoryProfile profile;
  EXPECT_FALSE(profile.WriteString(u"", u"s", u"k", u"v"));
  EXPECT_FALSE(profile.WriteString(u"/c.ini", u"s", u"k", u"a\nb"));
  EXPECT_EQ(profile.Text(u""), std::nullopt);
  // A refused write does not create the file: its text is absent, not empty.
  EXPECT_EQ(profile.Text(u"/c.ini"), std::nullopt);
  EXPECT_EQ(profile.GetString(u"", u"s", u"k", u"d", 9), u"d");
}

}  // namespace
}  // namespace platform
