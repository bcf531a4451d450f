// The inspection tool's reading of a message: values shown exactly as the
// host gave them, whatever they hold, and every pair kept.
#include "monitor/monitor_message.h"

#include <gtest/gtest.h>

#include "core/delivery.h"

namespace inspect {
namespace {

using namespace std::string_literals;

struct ValueCase {
  const char* name;
  std::string hostValue;  // what the host set
};

class SentValueTest : public testing::TestWithParam<ValueCase> {};

// Through the sender's own text: the tool shows what the host sent.
TEST_P(SentValueTest, IsShownAsTheHostGaveIt) {
  const std::string value = GetParam().hostValue;
  const Event event = ParseMessage("eventcode=zr_clck&" + InspectionText({{"a", "1"}, {"v", value}, {"z", "2"}}));
  EXPECT_EQ(event.name, "zr_clck");
  ASSERT_EQ(event.params.size(), 3u);
  EXPECT_EQ(event.params[0], (std::pair<std::string, std::string>{"a", "1"}));
  EXPECT_EQ(event.params[1].first, "v");
  EXPECT_EQ(event.params[1].second, value);
  EXPECT_EQ(event.params[2], (std::pair<std::string, std::string>{"z", "2"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SentValueTest,
    testing::Values(ValueCase{"PercentSign", "50%25"}, ValueCase{"EncodedLetter", "%41"},
                    ValueCase{"EncodedNul", "%00tail"}, ValueCase{"LowerCaseHex", "%3d"},
                    ValueCase{"LonePercent", "100%"}, ValueCase{"Equals", "a=b"},
                    ValueCase{"Ampersand", "x&y \xC3\xA9"}, ValueCase{"EqualsAndPercent", "k=50%25"},
                    ValueCase{"NulAndEquals", "a\0=b"s}, ValueCase{"OnlySeparators", "=&="},
                    ValueCase{"Empty", ""}, ValueCase{"Nul", "a\0b"s}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(DecodeValue, DecodesOnlyWhatTheSenderEncodes) {
  EXPECT_EQ(DecodeValue("a%3Db%26c"), "a=b&c");
  EXPECT_EQ(DecodeValue("%41%3D"), "%41%3D");      // the sender never encodes a letter
  EXPECT_EQ(DecodeValue("a%3db"), "a%3db");        // nor writes lower-case hex
  EXPECT_EQ(DecodeValue("a%3D b"), "a%3D b");      // nor leaves a blank unencoded
  EXPECT_EQ(DecodeValue("%25%20"), "%25%20");      // decodes to no "=" or "&"
  EXPECT_EQ(DecodeValue("%3D%"), "%3D%");
  EXPECT_EQ(DecodeValue("%3D%00"), "=\0"s);
}

TEST(FormatText, KeepsEveryByteOfEveryPair) {
  const Event event = ParseMessage("eventcode=e&a=x\0y&b=2&"s);
  EXPECT_EQ(FormatText(event), "e\na = x\0y\nb = 2\n\n"s);
}

}  // namespace
}  // namespace inspect
