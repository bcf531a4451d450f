// INI text: what a read finds, what a write changes, and what it leaves.
#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <climits>

namespace platform::ini {
namespace {

using namespace std::string_literals;

// Tables drive the INI document's Find and Set and the integer parser, while single tests cover
// name rules, repeated rewrites and size. A document is parsed from bytes; names and values are
// UTF-16 at the interface and UTF-8 in the text. Set edits that text and leaves unrelated bytes as
// they were, even ones that are not valid UTF-8. Names match with outer blanks trimmed and ASCII
// case ignored.
struct FindCase {
  const char* name;
  std::string text;
  std::u16string section;
  std::u16string key;
  std::optional<std::u16string> expected;
};

class DocumentFindTest : public testing::TestWithParam<FindCase> {};

// The comparison is between optionals, so a key that is missing (nullopt) and a key with an empty
// value (empty text) are different results.
TEST_P(DocumentFindTest, Finds) {
  EXPECT_EQ(Document(GetParam().text).Find(GetParam().section, GetParam().key), GetParam().expected);
}

// A key ahead of the first header belongs to no section, and a header without its closing bracket
// still opens one. The value starts after the first equals sign, so k=a=b gives a=b. A byte that
// is not valid UTF-8 is read as U+FFFD. Only ASCII letters fold, so a section named U+00C9 is not
// found as U+00E9. Literals with the s suffix carry a NUL that a plain literal would end at.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentFindTest,
    testing::Values(
        FindCase{"Plain", "[s]\nk=v\n", u"s", u"k", u"v"},
        FindCase{"CaseIgnored", "[ZrWndActive]\nIntervalMinute=5", u"zrwndactive", u"INTERVALMINUTE", u"5"},
        FindCase{"BlanksIgnored", "  [ s ]  \n\t k  =  v v \t\n", u"s", u"k", u"v v"},
        FindCase{"BlanksInRequestIgnored", "[s]\nk=v\n", u" s ", u"k ", u"v"},
        FindCase{"Crlf", "[s]\r\nk=v\r\n", u"s", u"k", u"v"},
        FindCase{"ByteOrderMark", "\xEF\xBB\xBF[s]\nk=v\n", u"s", u"k", u"v"},
        FindCase{"NoFinalNewline", "[s]\nk=v", u"s", u"k", u"v"},
        FindCase{"OwnSectionOnly", "[a]\nk=1\n[b]\nk=2\n", u"b", u"k", u"2"},
        FindCase{"NotInOtherSection", "[a]\nk=1\n[b]\n", u"b", u"k", std::nullopt},
        FindCase{"FirstDuplicateKey", "[s]\nk=1\nk=2\n", u"s", u"k", u"1"},
        FindCase{"KeyBeforeAnySection", "k=v\n[s]\n", u"s", u"k", std::nullopt},
        FindCase{"CommentIsNoKey", "[s]\n;k=v\n", u"s", u"k", std::nullopt},
        FindCase{"LineWithoutEquals", "[s]\nk\n", u"s", u"k", std::nullopt},
        FindCase{"EqualsInValue", "[s]\nk=a=b\n", u"s", u"k", u"a=b"},
        FindCase{"EmptyValue", "[s]\nk=\n", u"s", u"k", u""},
        FindCase{"NulInValue", "[s]\nk=a\0b\n"s, u"s", u"k", u"a\0b"s},
        FindCase{"InvalidUtf8Value", "[s]\nk=\xFF!\n", u"s", u"k", u"\xFFFD!"},
        FindCase{"Utf8Value", "[s]\nk=\xE2\x82\xAC\n", u"s", u"k", u"\u20AC"},
        FindCase{"HeaderWithoutBracket", "[s\nk=v\n", u"s", u"k", u"v"},
        FindCase{"MissingSection", "[s]\nk=v\n", u"t", u"k", std::nullopt},
        // One rule for names on disk and names asked for: what cannot be
        // written as UTF-8 is U+FFFD on both sides.
        FindCase{"LoneSurrogateSectionAsWritten", "[evt\xEF\xBF\xBD]\ncount=3\n", u"evt\xD800", u"count", u"3"},
        FindCase{"LoneSurrogateKeyAsWritten", "[s]\nk\xEF\xBF\xBD=4\n", u"s", u"k\xDC00", u"4"},
        FindCase{"InvalidBytesNameAsReplacement", "[evt\xFF]\ncount=5\n", u"evt\xFFFD", u"count", u"5"},
        FindCase{"NonAsciiLettersKeepTheirCase", "[\xC3\x89]\nk=v\n", u"\u00E9", u"k", std::nullopt},
        FindCase{"Empty", "", u"s", u"k", std::nullopt}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

struct SetCase {
  const char* name;
  std::string before;
  std::u16string section;
  std::u16string key;
  std::u16string value;
  // The whole text, byte for byte, so a change anywhere else in the document fails the row.
  std::string after;
};

class DocumentSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(DocumentSetTest, ChangesOnlyWhatItMust) {
  Document document(GetParam().before);
  document.Set(GetParam().section, GetParam().key, GetParam().value);
  EXPECT_EQ(document.Text(), GetParam().after);
  // Parses the output again, so the value has to be readable from the text itself and not just
  // from the object that was changed.
  EXPECT_EQ(Document(document.Text()).Find(GetParam().section, GetParam().key), GetParam().value);
}

// A replaced line takes the requested spelling of the key: KEY=1 set through key becomes key=2,
// while the header [S] stays as it was. A new key goes after the last non-blank line of its
// section, ahead of trailing blank lines, and uses the line ending already in the text. If the
// last line has no newline, it gets one first. Where a section name occurs twice, the first one
// receives the new key.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentSetTest,
    testing::Values(
        SetCase{"InPlaceKeepsEverythingElse", "; top\n[s]\na=1\nk=old\nb=2\n[t]\nk=x\n", u"s", u"k", u"new",
                "; top\n[s]\na=1\nk=new\nb=2\n[t]\nk=x\n"},
        SetCase{"InPlaceCaseIgnored", "[S]\nKEY=1\n", u"s", u"key", u"2", "[S]\nkey=2\n"},
        SetCase{"InPlaceKeepsCrlf", "[s]\r\nk=1\r\nz=9\r\n", u"s", u"k", u"2", "[s]\r\nk=2\r\nz=9\r\n"},
        SetCase{"AppendsToSectionBeforeBlankLine", "[s]\na=1\n\n[t]\nb=2\n", u"s", u"k", u"v",
                "[s]\na=1\nk=v\n\n[t]\nb=2\n"},
        SetCase{"AppendsInCrlfStyle", "[s]\r\na=1\r\n", u"s", u"k", u"v", "[s]\r\na=1\r\nk=v\r\n"},
        SetCase{"AppendsAfterLastLineWithoutNewline", "[s]\na=1", u"s", u"k", u"v", "[s]\na=1\nk=v\n"},
        SetCase{"AppendsToBareHeader", "[s]", u"s", u"k", u"v", "[s]\nk=v\n"},
        SetCase{"AppendsSection", "[s]\na=1", u"t", u"k", u"v", "[s]\na=1\n[t]\nk=v\n"},
        SetCase{"EmptyFile", "", u"s", u"k", u"v", "[s]\nk=v\n"},
        SetCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[s]\nk=1\n", u"s", u"k", u"2", "\xEF\xBB\xBF[s]\nk=2\n"},
        SetCase{"KeepsForeignBytes", "[s]\nx=\xFF\0y\nk=1\n"s, u"s", u"k", u"2", "[s]\nx=\xFF\0y\nk=2\n"s},
        SetCase{"TrimsNames", "", u" s ", u" k ", u"v", "[s]\nk=v\n"},
        SetCase{"Utf8OnDisk", "", u"s", u"k", u"\u20AC", "[s]\nk=\xE2\x82\xAC\n"},
        SetCase{"KeyBeforeSectionsUntouched", "k=0\n", u"s", u"k", u"1", "k=0\n[s]\nk=1\n"},
        SetCase{"LoneSurrogateSectionUpdatedInPlace", "[evt\xEF\xBF\xBD]\ncount=3\n", u"evt\xD800", u"count",
                u"4", "[evt\xEF\xBF\xBD]\ncount=4\n"},
        SetCase{"FirstDuplicateSectionGetsTheKey", "[s]\na=1\n[S]\nb=2\n", u"s", u"k", u"v",
                "[s]\na=1\nk=v\n[S]\nb=2\n"},
        SetCase{"AppendsBetweenKeysAndTrailingBlanks", "[s]\na=1\n \n\t\n[t]\n", u"s", u"k", u"v",
                "[s]\na=1\nk=v\n \n\t\n[t]\n"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// Names must not be blank once trimmed. A section name cannot contain a closing bracket, nor a key
// an equals sign or a leading bracket, since the line would be read back differently. Line breaks
// are refused too: the value v\n[t] would open a section of its own. A value may be empty or hold
// brackets and equals signs, because all that follows the first equals sign belongs to it.
TEST(Document, CanHoldRefusesWhatWouldBreakTheFormat) {
  EXPECT_TRUE(Document::CanHold(u"zr_pgin", u"count", u"12"));
  EXPECT_TRUE(Document::CanHold(u"s", u"k", u""));
  EXPECT_TRUE(Document::CanHold(u"s", u"k", u"a=b]["));
  EXPECT_FALSE(Document::CanHold(u"", u"k", u"v"));
  EXPECT_FALSE(Document::CanHold(u"  ", u"k", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s", u" ", u"v"));
  EXPECT_FALSE(Document::CanHold(u"a]b", u"k", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s\n", u"k", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s", u"k=x", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s", u"[k", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s", u"k\r", u"v"));
  EXPECT_FALSE(Document::CanHold(u"s", u"k", u"v\n[t]"));
}

// Event names become sections: a name the disk cannot hold exactly must be
// found again by the next process, not appended once more by every flush.
TEST(Document, RepeatedWritesOfALoneSurrogateNameKeepOneSection) {
  std::string text;
  for (int round = 1; round <= 3; ++round) {
    // Each round parses the text left by the round before, as a new process would.
    Document document(text);
    // Round 1 finds nothing and starts from 0; rounds 2 and 3 must read 1 and 2. If the lookup
    // missed the stored U+FFFD name, the count would stay 0 and another section would be appended.
    const int32_t count = ParseInt(document.Find(u"evt\xD800", u"count").value_or(u"0"), 0);
    EXPECT_EQ(count, round - 1);
    document.Set(u"evt\xD800", u"count", std::u16string(1, static_cast<char16_t>(u'0' + round)));
    text = document.Text();
  }
  EXPECT_EQ(text, "[evt\xEF\xBF\xBD]\ncount=3\n");
}

TEST(Document, ManySectionsAreFoundAndUpdatedInPlace) {
  Document document("");
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "evt" + std::to_string(i);
    // The name is plain ASCII, so widening it char by char gives correct UTF-16.
    document.Set(std::u16string(name.begin(), name.end()), u"count", u"1");
  }
  Document reread(document.Text());
  reread.Set(u"EVT2999", u"count", u"2");
  reread.Set(u"evt0", u"other", u"x");
  EXPECT_EQ(reread.Find(u"evt2999", u"COUNT"), u"2");
  EXPECT_EQ(reread.Find(u"evt1500", u"count"), u"1");
  const std::string out = reread.Text();
  // rfind with position 0 can match only at the start, so this is a prefix test. It shows that the
  // added key landed inside the first section, ahead of [evt1].
  EXPECT_EQ(out.rfind("[evt0]\ncount=1\nother=x\n[evt1]\n", 0), 0u);
  // Changing 1 to 2 keeps the length, so the added line accounts for all the growth. A second
  // evt2999 section would make the text longer.
  EXPECT_EQ(out.size(), document.Text().size() + std::string("other=x\n").size());
}

TEST(Document, MegabyteLinesSurviveAWrite) {
  // 3 << 20 is 3145728 characters on a single line. The key after it must still be found, and the
  // long line must come back whole.
  const std::string big(3 << 20, 'x');
  const std::string text = "[s]\nbig=" + big + "\nk=1\n";
  Document document(text);
  EXPECT_EQ(document.Find(u"s", u"k"), u"1");
  document.Set(u"s", u"k", u"2");
  EXPECT_EQ(document.Text(), "[s]\nbig=" + big + "\nk=2\n");
}

struct IntCase {
  std::u16string text;
  int32_t expected;
};

class ParseIntTest : public testing::TestWithParam<IntCase> {};

// The fallback -99 is a number that no row spells out, so a fallback cannot be mistaken for a
// parsed value.
TEST_P(ParseIntTest, Parses) { EXPECT_EQ(ParseInt(GetParam().text, -99), GetParam().expected); }

// Overflow wraps modulo 2^32 here, unlike ParseLeadingInt, which saturates: 4294967297 is 2^32 + 1
// and gives 1, and 2147483648 turns into INT32_MIN. One sign is accepted, so +-1 has no number to
// read and gives the fallback, as does the full-width digit U+FF11.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntTest,
                         testing::Values(IntCase{u"42", 42}, IntCase{u"-7", -7}, IntCase{u"+5", 5},
                                         IntCase{u"12abc", 12}, IntCase{u" 1 2", 1}, IntCase{u"007", 7},
                                         IntCase{u"abc", -99}, IntCase{u"", -99}, IntCase{u"-", -99},
                                         IntCase{u"+-1", -99}, IntCase{u"\uFF11", -99},
                                         IntCase{u"2147483647", INT32_MAX},
                                         IntCase{u"-2147483648", INT32_MIN},
                                         IntCase{u"2147483648", INT32_MIN}, IntCase{u"4294967297", 1},
                                         IntCase{u"99999999999999999999", 1661992959}));

}  // namespace
}  // namespace platform::ini
