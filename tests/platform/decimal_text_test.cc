// Decimal text: every 64-bit value written in full with its sign, the same
// text by every form, storage reused; the leading-integer reader saturates
// instead of wrapping and stops at the first non-digit.
#include "platform/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace platform {
namespace {

// Pins 64-bit number formatting in its three forms and the reading of a leading 32-bit integer,
// with one table for each. The reader is tried on the formatter's own output and on hand-written
// text with blanks, signs, trailing characters and values out of range.
struct FormatCase {
  int64_t value;
  const char16_t* text;
};

class DecimalTextTest : public testing::TestWithParam<FormatCase> {};

TEST_P(DecimalTextTest, EveryFormWritesTheSameText) {
  const std::u16string expected = GetParam().text;
  EXPECT_EQ(DecimalText(GetParam().value), expected);

  char digits[kDecimalDigits];
  const size_t length = DecimalDigits(GetParam().value, digits);
  // The text is built from the returned length, so no terminator is needed in the buffer.
  EXPECT_EQ(std::u16string(digits, digits + length), expected);

  // The 40 characters exceed the longest result, 20 for the 64-bit minimum, so any left-over x
  // would show.
  std::u16string reused(40, u'x');
  AssignDecimal(GetParam().value, reused);
  EXPECT_EQ(reused, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecimalTextTest,
    testing::Values(FormatCase{0, u"0"}, FormatCase{7, u"7"}, FormatCase{-1, u"-1"},
                    FormatCase{1000, u"1000"}, FormatCase{4294967297, u"4294967297"},
                    FormatCase{std::numeric_limits<int64_t>::max(), u"9223372036854775807"},
                    FormatCase{std::numeric_limits<int64_t>::min(), u"-9223372036854775808"}));

TEST(DecimalTextTest, ParsedBackUnchangedWithin32Bits) {
  for (const int32_t value : {0, 1, -1, 258, std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min()})
    EXPECT_EQ(ParseLeadingInt(DecimalText(value)), value) << value;
}

struct ParseCase {
  const char16_t* text;
  int32_t value;
};

class ParseLeadingIntTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLeadingIntTest, Reads) { EXPECT_EQ(ParseLeadingInt(GetParam().text), GetParam().value); }

// 2147483648 is one past the maximum and stays at 2147483647. The minimum is spelled -2147483647 -
// 1 because 2147483648 does not fit an int. A no-break space is not a blank to skip, so the last
// row stops at once and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLeadingIntTest,
    testing::Values(ParseCase{u"", 0}, ParseCase{u"abc", 0}, ParseCase{u"-", 0},
                    ParseCase{u" \t\n\v\f\r42", 42}, ParseCase{u"+17x", 17}, ParseCase{u"-17 5", -17},
                    ParseCase{u"12abc", 12}, ParseCase{u"0007", 7}, ParseCase{u"2147483648", 2147483647},
                    ParseCase{u"-2147483649", -2147483647 - 1},
                    ParseCase{u"99999999999999999999999", 2147483647},
                    ParseCase{u"-99999999999999999999999", -2147483647 - 1},
                    ParseCase{u"\u00A042", 0}));

}  // namespace
}  // namespace platform
