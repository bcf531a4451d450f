// BSTRs: null is absent, empty is present, every code unit is kept.
#include "platform/bstr.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(Bstr, NullIsAbsentAndEmptyIsPresent) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(FromBstr(nullptr), std::nullopt);
  EXPECT_EQ(FromBstrOrEmpty(nullptr), u"");

  BSTR empty = SysAllocString(OleChars(u""));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(FromBstr(empty), std::u16string());
  SysFreeString(empty);
}

TEST(Bstr, LengthCountsEmbeddedNulsAndATerminatorFollows) {
  const char16_t units[] = {u'a', 0, u'b'};
  BSTR text = SysAllocStringLen(OleChars(units), 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(text[3], 0);
  EXPECT_EQ(FromBstr(text), u"a\0b"s);
  SysFreeString(text);

  BSTR zeros = SysAllocStringLen(nullptr, 2);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(FromBstr(zeros), u"\0\0"s);
  SysFreeString(zeros);
}

TEST(Bstr, AllocStringStopsAtTheFirstNul) {
  BSTR text = SysAllocString(OleChars(u"ab\0cd"));
  EXPECT_EQ(FromBstr(text), u"ab");
  SysFreeString(text);
}

TEST(Bstr, ImpossibleLengthFailsWithoutReading) {
  const char16_t unit = u'x';
  EXPECT_EQ(SysAllocStringLen(OleChars(&unit), 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, ToBstrRoundTripsAndTheHolderFrees) {
  BstrHolder holder;
  EXPECT_EQ(holder.Value(), std::nullopt);
  *holder.Out() = ToBstr(u"x\0\xD800y"s);
  EXPECT_EQ(holder.Value(), u"x\0\xD800y"s);
  EXPECT_EQ(holder.ValueOrEmpty(), u"x\0\xD800y"s);
}

}  // namespace
}  // namespace platform
