// UTF-16 <-> UTF-8: every invalid sequence becomes U+FFFD, valid text
// crosses unchanged, embedded NULs included.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* name;
  std::string input;
  std::u16string expected;
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

// Into a fresh string, and into one that held a longer text before: none
// of its old units remain.
TEST_P(Utf8ToUtf16Test, Decodes) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().input), GetParam().expected);
  std::u16string reused(40, u'x');
  Utf8ToUtf16(GetParam().input, reused);
  EXPECT_EQ(reused, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(
        Utf8Case{"Ascii", "abc", u"abc"}, Utf8Case{"TwoByte", "\xC3\xA9", u"\u00E9"},
        Utf8Case{"ThreeByte", "\xE2\x82\xAC", u"\u20AC"},
        Utf8Case{"FourByteToPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        Utf8Case{"EmbeddedNul", "a\0b"s, u"a\0b"s},
        Utf8Case{"StrayContinuation", "a\x80z", u"a\xFFFDz"},
        Utf8Case{"InvalidLeadBytes", "\xFE\xFF\xF5", u"\xFFFD\xFFFD\xFFFD"},
        Utf8Case{"OverlongTwoByte", "\xC0\xAF", u"\xFFFD\xFFFD"},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        Utf8Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        Utf8Case{"LargestValid", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        Utf8Case{"TruncatedAtEnd", "a\xE2\x82", u"a\xFFFD"},
        Utf8Case{"TruncatedBeforeAscii", "\xF0\x9F\x98z", u"\xFFFDz"},
        Utf8Case{"TruncatedBeforeLead", "\xE2\xC3\xA9", u"\xFFFD\u00E9"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

struct Utf16Case {
  const char* name;
  std::u16string input;
  std::string expected;
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, Encodes) { EXPECT_EQ(Utf16ToUtf8(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(Utf16Case{"Ascii", u"abc", "abc"}, Utf16Case{"Bmp", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
                    Utf16Case{"Pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
                    Utf16Case{"EmbeddedNul", u"a\0b"s, "a\0b"s},
                    Utf16Case{"LoneHighAtEnd", u"a\xD800", "a\xEF\xBF\xBD"},
                    Utf16Case{"LoneLow", u"\xDC00z", "\xEF\xBF\xBDz"},
                    Utf16Case{"HighBeforeHigh", u"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
                    Utf16Case{"Reversed", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

TEST(TextRoundTrip, ValidTextSurvivesBothWays) {
  const std::u16string text = u"a\u00E9\u20AC\xD83D\xDE00\0z"s;
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  const std::string utf8 = Utf16ToUtf8(text);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
}

TEST(TextRoundTrip, EveryInvalidInputConvertsToValidText) {
  // Whatever bytes come in, what comes out converts back unchanged.
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  bytes += "\xE2\x82\xF0\x9F";
  const std::u16string decoded = Utf8ToUtf16(bytes);
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(decoded)), decoded);
}

TEST(Utf16ToUtf8Blocks, AUnitPastAsciiIsEncodedWhereverItStands) {
  // ASCII runs are copied in blocks; a non-ASCII or surrogate unit at any
  // offset of a long text still reaches the general encoder, and the ASCII
  // around it stays in place.
  const std::pair<char16_t, std::string> units[] = {
      {u'\u0080', "\xC2\x80"}, {u'\u00FF', "\xC3\xBF"}, {u'\u0100', "\xC4\x80"},
      {u'\u20AC', "\xE2\x82\xAC"}, {u'\xD800', "\xEF\xBF\xBD"}, {u'\x7F', "\x7F"}};
  for (const auto& [unit, encoded] : units) {
    for (size_t length = 1; length <= 40; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::u16string text;
        std::string expected;
        for (size_t i = 0; i < length; ++i) {
          const char ascii = static_cast<char>('a' + i % 26);
          text.push_back(i == at ? unit : static_cast<char16_t>(ascii));
          expected += i == at ? encoded : std::string(1, ascii);
        }
        EXPECT_EQ(Utf16ToUtf8(text), expected) << "length " << length << " at " << at;
      }
    }
  }
}

TEST(Utf8ToUtf16Blocks, ABytePastAsciiIsDecodedWhereverItStands) {
  // ASCII runs are widened in blocks; a lead, continuation or invalid byte
  // at any offset of a long text still reaches the general decoder, and the
  // ASCII around it stays in place.
  const std::pair<std::string, std::u16string> sequences[] = {
      {"\xC3\xA9", u"\u00E9"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\x80", u"\xFFFD"}, {"\xFF", u"\xFFFD"}, {"\x7F", u"\x7F"}};
  for (const auto& [sequence, decoded] : sequences) {
    for (size_t length = 1; length <= 40; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text;
        std::u16string expected;
        for (size_t i = 0; i < length; ++i) {
          const char ascii = static_cast<char>('a' + i % 26);
          text += i == at ? sequence : std::string(1, ascii);
          expected += i == at ? decoded : std::u16string(1, static_cast<char16_t>(ascii));
        }
        EXPECT_EQ(Utf8ToUtf16(text), expected) << "length " << length << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace platform
