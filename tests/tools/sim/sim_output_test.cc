// How the simulator prints events: JSON lines that keep the delivery order
// and escape what needs escaping, and a timeline with each event's own keys.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include "sim/output.h"

namespace sim {
namespace {

// Checks the text the simulator prints for one recorded event in its JSON, timeline and stable
// forms, along with the key lists and time format behind them. PageIn supplies a fresh sample
// event by value, so a test can alter its copy freely. JSON output is mostly parsed back and
// compared by value, while order and layout are checked on the raw text.
fakehost::RecordedEvent PageIn() {
  fakehost::RecordedEvent event;
  event.name = "zr_pgin";
  // 62050 ms is one minute (60000) plus 2.050 seconds, hence the "01:02.050" expected by the
  // timeline and stable tests.
  event.stamp = 62050;
  // Positions matter: other tests overwrite index 1 as udf_kv and the last entry as note.
  event.params = {{"app_ver", "9.2"},
                  {"udf_kv", "{\"pgid\":\"home\",\"pg_stp\":\"1\"}"},
                  {"zr_pgid", "home"},
                  {"zr_pgstp", "1"},
                  {"note", "quote \" and \\ and \xC3\xA9"}};
  return event;
}

TEST(SimOutputTest, JsonLineParsesAndKeepsDeliveryOrder) {
  const std::string line = FormatJsonLine(PageIn());
  ASSERT_EQ(line.back(), '\n');
  Json::Value value;
  std::string errors;
  std::istringstream in(line);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << errors;
  EXPECT_EQ(value["t"].asInt64(), 62050);
  EXPECT_EQ(value["event"].asString(), "zr_pgin");
  EXPECT_EQ(value["params"]["note"].asString(), "quote \" and \\ and \xC3\xA9");
  // Order is checked on the raw line because Json::Value keeps members sorted by name. The next
  // check is the telling one: sorted output would put note before zr_pgstp.
  EXPECT_LT(line.find("\"app_ver\""), line.find("\"udf_kv\""));
  EXPECT_LT(line.find("\"zr_pgstp\""), line.find("\"note\""));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(line.rfind("{\"t\": 62050, \"event\": \"zr_pgin\", \"params\": {", 0), 0u);
}

// Uses EXPECT because ASSERT needs a void function. After a parse failure the caller still gets a
// value to go on with.
Json::Value ParseLine(const std::string& line) {
  Json::Value value;
  std::string errors;
  std::istringstream in(line);
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << errors;
  return value;
}

TEST(SimOutputTest, JsonLineKeepsEveryByteOfAValue) {
  fakehost::RecordedEvent event = PageIn();
  // The length is given because a plain literal would end at the NUL: 6 + 1 + 5 = 12 bytes.
  event.params.back().second = std::string("before\0after", 12);
  EXPECT_EQ(ParseLine(FormatJsonLine(event))["params"]["note"].asString(),
            std::string("before\0after", 12));
}

TEST(SimOutputTest, DecodeWritesAnObjectUdfKvAsAnObjectOnly) {
  const Json::Value plain = ParseLine(FormatJsonLine(PageIn()));
  EXPECT_EQ(plain["params"]["udf_kv"].asString(), "{\"pgid\":\"home\",\"pg_stp\":\"1\"}");
  const Json::Value decoded = ParseLine(FormatJsonLine(PageIn(), true));
  EXPECT_EQ(decoded["params"]["udf_kv"]["pg_stp"].asString(), "1");
  EXPECT_EQ(decoded["params"]["note"], plain["params"]["note"]);
  // None of these is a JSON object, so each must come back as the original string, even "[1,2]",
  // which is valid JSON.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "{\"open\":"}) {
    fakehost::RecordedEvent event = PageIn();
    event.params[1].second = text;
    EXPECT_EQ(ParseLine(FormatJsonLine(event, true))["params"]["udf_kv"].asString(), text);
  }
}

TEST(SimOutputTest, TimelineShowsOwnKeysOnly) {
  // The short form leaves out app_ver and note, and puts udf_kv last although it was delivered
  // before the zr_ keys.
  EXPECT_EQ(FormatTimeline(PageIn(), false),
            "01:02.050  zr_pgin  zr_pgid=home  zr_pgstp=1  "
            "udf_kv={\"pgid\":\"home\",\"pg_stp\":\"1\"}\n");
  const std::string verbose = FormatTimeline(PageIn(), true);
  EXPECT_NE(verbose.find("    app_ver = 9.2\n"), std::string::npos);
  EXPECT_NE(verbose.find("\"pgid\" : \"home\""), std::string::npos);
}

TEST(SimOutputTest, OwnKeysFollowTheCatalogue) {
  EXPECT_TRUE(OwnKeys("zr_vst").empty());
  EXPECT_EQ(OwnKeys("zr_appout"), (std::vector<std::string>{"zr_window_name", "zr_lvtm"}));
  EXPECT_EQ(OwnKeys("my_event"), (std::vector<std::string>{"zr_eid", "zr_pgid"}));
  EXPECT_EQ(OwnKeys("zr_video_end").back(), "zr_end_reason");
}

TEST(SimOutputTest, StableFormMasksOnlyVaryingNonEmptyValues) {
  fakehost::RecordedEvent event = PageIn();
  event.params.push_back({"ctime", "1767225601500"});
  // An empty value stays empty instead of becoming "*", so the stable form still shows that
  // nothing was sent.
  event.params.push_back({"zr_usid", ""});
  event.params.push_back({"resolution", "1920*1080"});
  const std::string text = FormatStable(event);
  EXPECT_EQ(text.rfind("01:02.050  zr_pgin\n    app_ver = 9.2\n", 0), 0u);
  EXPECT_NE(text.find("    udf_kv = {\"pgid\":\"home\",\"pg_stp\":\"1\"}\n"), std::string::npos);
  EXPECT_NE(text.find("    ctime = *\n"), std::string::npos);
  EXPECT_NE(text.find("    zr_usid = \n"), std::string::npos);
  EXPECT_NE(text.find("    resolution = *\n"), std::string::npos);
}

TEST(SimOutputTest, TimesAsMinutesSecondsMillis) {
  EXPECT_EQ(FormatTime(0), "00:00.000");
  EXPECT_EQ(FormatTime(1001), "00:01.001");
  EXPECT_EQ(FormatTime(17 * 60000 + 2500), "17:02.500");
  // The sign stands once in front, and the rest reads as the magnitude, 5 ms.
  EXPECT_EQ(FormatTime(-5), "-00:00.005");
}

}  // namespace
}  // namespace sim
