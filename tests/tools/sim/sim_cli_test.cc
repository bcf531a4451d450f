// The simulator as a user runs it: the built-in session shows the whole
// catalogue as JSON lines, plays the same way twice, and bad input is
// refused with exit status 2 before anything is played.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/child_process.h"
#include "tools/sim/sim_cli_fixture.h"

namespace sim {

using test_support::ChildProcess;
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::ToolPath;

namespace {

namespace fs = std::filesystem;

// Each case runs the simulator to its end as a child process and judges it by exit status, output
// and the files it leaves. Most write a small scenario into the fixture's folder first; without
// one the built-in session plays. Bad input must give status 2 and an output that cannot be
// produced status 1. JSON output is read back line by line, either directly or through
// ParseJsonLines and Named. Times in the output are simulated milliseconds, so exact values can be
// expected.
TEST_F(SimCliTest, BuiltInSessionShowsTheWholeCatalogueAsJsonLines) {
  const ProcessResult run = RunProcess({sim_, "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::set<std::string> names;
  std::istringstream lines(run.out);
  std::string line;
  // Below any real time, so a first event at 0 passes; events may also share a time.
  int64_t lastTime = -1;
  while (std::getline(lines, line)) {
    Json::Value event;
    std::string errors;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &event, &errors)) << line;
    // Checked before the values are used, because the conversions below throw on a wrong type.
    ASSERT_TRUE(event["t"].isIntegral() && event["event"].isString() && event["params"].isObject())
        << line;
    EXPECT_GE(event["t"].asInt64(), lastTime) << "time runs backwards at " << line;
    lastTime = event["t"].asInt64();
    names.insert(event["event"].asString());
  }
  for (const char* name : {"zr_origin_vst", "zr_vst", "zr_act", "zr_appin", "zr_appout", "zr_pgin",
                           "zr_pgout", "zr_imp", "zr_imp_end", "zr_clck", "zr_video_start",
                           "zr_video_end"})
    EXPECT_TRUE(names.count(name)) << name << " missing from the built-in session";
  // 16 * 60000 is 960000 ms, so the last event must come at least that late.
  EXPECT_GE(lastTime, 16 * 60000) << "the session spans sixteen minutes away";
}

TEST_F(SimCliTest, SameScenarioSameStream) {
  for (const char* format : {"--stable", "--json"}) {
    const ProcessResult first = RunProcess({sim_, format});
    const ProcessResult second = RunProcess({sim_, format});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_FALSE(first.out.empty());
    // Compared byte for byte between two processes, so anything taken from the real clock, a
    // random source or an address would show up here.
    EXPECT_EQ(first.out, second.out) << format;
  }
}

// Each JSON line of a run: event name, time and parameters.
struct Delivered {
  std::string name;
  int64_t t = 0;
  Json::Value params;
};

// Lines that are not valid JSON are skipped rather than reported, so a damaged event shows up
// later as one that is missing.
std::vector<Delivered> ParseJsonLines(const std::string& out) {
  std::vector<Delivered> events;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Json::Value value;
    std::string errors;
    std::istringstream in(line);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) continue;
    events.push_back({value["event"].asString(), value["t"].asInt64(), value["params"]});
  }
  return events;
}

// Returns the first event of that name, or null. The pointer leads into the vector, which must
// outlive it and stay unchanged.
const Delivered* Named(const std::vector<Delivered>& events, const std::string& name) {
  for (const auto& event : events)
    if (event.name == name) return &event;
  return nullptr;
}

// One window with a page and a tile whose exposure end is reported.
constexpr char kOneTile[] =
    "main-windows \";main;\"\nwindow main name=main rect=0,0,800,600\n"
    "page home in=main pgid=home rect=0,0,800,600\n"
    "element tile in=home eid=tile exposure-end=2 rect=0,0,100,100\n";

// The worker's launch pauses (1500 ms, then 50 ms each) hold back delivery
// but not the host: the window shown at 1000 is scanned at 2000, the
// app out posted at 2500 waits for the worker until 2650, and the durations
// the reporter measures are the host's.
TEST_F(SimCliTest, LaunchPausesDelayDeliveryButNotTheHostClock) {
  const fs::path file = dir_ / "times.scn";
  std::ofstream(file) << kOneTile
                      << "register main\nwait 1s\nshow main\nwait 1500ms\nhide main\nwait 2s\n";
  const ProcessResult run = RunProcess({sim_, "--json", file.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto events = ParseJsonLines(run.out);
  // The window is shown at 1000, so the first delivery comes at 1000 + 1500 = 2500 and the next
  // three at 2550, 2600 and 2650. What was waiting by then follows at 2650 without further pauses.
  // The window is hidden at 1000 + 1500 = 2500, which gives the duration 2500 - 1000 = 1500 even
  // for the event delivered at 2650.
  const struct {
    const char* name;
    int64_t t;
    const char* lvtm;  // "" for none
  } expected[] = {
      {"zr_origin_vst", 2500, ""}, {"zr_act", 2550, ""},   {"zr_vst", 2600, ""},
      {"zr_appin", 2650, ""},      {"zr_pgin", 2650, ""},  {"zr_imp", 2650, ""},
      {"zr_appout", 2650, "1500"}, {"zr_pgout", 3500, "1500"}, {"zr_imp_end", 3500, "1500"},
  };
  for (const auto& row : expected) {
    const Delivered* event = Named(events, row.name);
    ASSERT_NE(event, nullptr) << row.name << "\n" << run.out;
    EXPECT_EQ(event->t, row.t) << row.name;
    // A row with an empty duration claims nothing about the parameter, not even that it is absent.
    if (*row.lvtm) {
      EXPECT_EQ(event->params["zr_lvtm"].asString(), row.lvtm) << row.name;
    }
  }
}

TEST_F(SimCliTest, BadScenarioIsRefusedBeforeAnythingPlays) {
  const fs::path file = dir_ / "bad.scn";
  std::ofstream(file) << "main-windows \";main;\"\nwindow main rect=0,0,10,10\nshow main\n"
                         "click nowhere\n";
  const ProcessResult run = RunProcess({sim_, file.string()});
  EXPECT_EQ(run.exitStatus, 2);
  // The first three lines are valid and only the fourth is wrong, so playing while reading could
  // already have produced output.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(file.string() + ":4: unknown id \"nowhere\""), std::string::npos)
      << run.err;
}

TEST_F(SimCliTest, MissingFileAndUnknownOptionExitWithTwo) {
  // Only the status matters here: a scenario that cannot be found counts as bad input.
  EXPECT_EQ(RunProcess({sim_, (dir_ / "none.scn").string()}).exitStatus, 2);
  const ProcessResult option = RunProcess({sim_, "--colour"});
  EXPECT_EQ(option.exitStatus, 2);
  EXPECT_NE(option.err.find("unknown option --colour"), std::string::npos);
}

TEST_F(SimCliTest, OutputsThatCannotGoTogetherOrBeWrittenAreRefusedBeforePlaying) {
  const ProcessResult both = RunProcess({sim_, "-v", "--json"});
  EXPECT_EQ(both.exitStatus, 2);
  EXPECT_EQ(both.out, "");
  EXPECT_NE(both.err.find("choose one"), std::string::npos) << both.err;
  // Two targets that cannot be opened for writing: a file in a folder that does not exist, and a
  // path that is itself a folder.
  for (const fs::path& target : {dir_ / "missing" / "scan.svg", dir_}) {
    const ProcessResult run = RunProcess({sim_, "--render=" + target.string()});
    EXPECT_EQ(run.exitStatus, 1) << target;
    EXPECT_EQ(run.out, "") << target;
    EXPECT_NE(run.err.find("cannot write " + target.string()), std::string::npos) << run.err;
  }
}

// Gives an empty string when the file cannot be opened, so a missing picture fails the searches
// made in it.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SimCliTest, RenderAtDrawsTheFirstScanAtOrAfterThatTime) {
  const fs::path file = dir_ / "scans.scn";
  // The first scan runs at 1000, a second after the window is shown. The scroll at 5000 moves the
  // tile out of its page and the rescan sees it there at once.
  std::ofstream(file) << kOneTile << "register main\nshow main\nwait 5s\nscroll home 0 -1000\nrescan\n";
  const fs::path svg = dir_ / "scan.svg";
  const struct {
    const char* at;  // "" for the last scan
    const char* title;
    const char* mark;
  } cases[] = {
      {"500ms", ">scan at 00:01.000 (host time), window main<", ">tile (eid tile) [zr_imp]<"},
      {"", ">scan at 00:05.000 (host time), window main<",
       ">tile (eid tile): outside its ancestors [zr_imp_end]<"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{sim_, "--render=" + svg.string(), file.string()};
    if (*c.at) argv.push_back(std::string("--render-at=") + c.at);
    const ProcessResult run = RunProcess(argv);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string picture = ReadText(svg);
    EXPECT_NE(picture.find(c.title), std::string::npos) << c.at << picture;
    EXPECT_NE(picture.find(c.mark), std::string::npos) << c.at << picture;
  }
  // Removes the picture of the earlier runs, so that its absence below proves the failing run
  // wrote none.
  fs::remove(svg);
  // The session lasts 5 seconds, so no scan can come a minute in. This is known only after
  // playing, and the status is 1.
  const ProcessResult late = RunProcess({sim_, "-r", svg.string(), "--render-at=1m", file.string()});
  EXPECT_EQ(late.exitStatus, 1);
  EXPECT_NE(late.err.find("no scan ran at or after 01:00.000"), std::string::npos) << late.err;
  EXPECT_FALSE(fs::exists(svg));

  // Without a time, a session that never scanned still gets its picture.
  const fs::path quiet = dir_ / "quiet.scn";
  std::ofstream(quiet) << "wait 1s\n";
  ASSERT_EQ(RunProcess({sim_, "-r", svg.string(), quiet.string()}).exitStatus, 0);
  EXPECT_NE(ReadText(svg).find(">no scan ran<"), std::string::npos);
}

// The reporter's scan and the simulator's own rules and picture meet
// coordinates at both ends of the 32-bit range (the sanitizers watch).
TEST_F(SimCliTest, RectanglesAtTheEndsOfTheRangePlayAndDraw) {
  const fs::path file = dir_ / "extreme.scn";
  // The page is 2147483647 + 2147483648 = 4294967295 wide, more than a signed 32-bit number can
  // hold. "far" and "near" are 100 by 100 squares in opposite corners, "flat" has its right edge
  // left of its left edge, and the scroll uses both extremes as well.
  std::ofstream(file) << "main-windows \";main;\"\n"
                         "window main name=main rect=-2147483648,-2147483648,2147483647,2147483647\n"
                         "page home in=main pgid=home rect=-2147483648,-2147483648,2147483647,2147483647\n"
                         "element far in=home eid=far rect=2147483547,2147483547,2147483647,2147483647\n"
                         "element near in=home eid=near rect=-2147483648,-2147483648,-2147483548,-2147483548\n"
                         "element flat in=home eid=flat rect=2147483647,0,-2147483648,10\n"
                         "register main\nshow main\nwait 2s\nscroll home 2147483647 -2147483648\n"
                         "rescan\nwait 2s\n";
  const fs::path svg = dir_ / "extreme.svg";
  const ProcessResult run = RunProcess({sim_, "--json", "--render", svg.string(), file.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\"zr_imp\""), std::string::npos) << run.out;
  // The full width has to reach the picture, neither wrapped round nor cut to 32 signed bits.
  EXPECT_NE(ReadText(svg).find("width=\"4294967295\""), std::string::npos);
}

TEST_F(SimCliTest, DecodeWritesUdfKvAsAnObjectAndJsonAloneKeepsItsText) {
  for (const bool decode : {false, true}) {
    std::vector<std::string> argv{sim_, "--json"};
    if (decode) argv.push_back("--decode");
    const ProcessResult run = RunProcess(argv);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int seen = 0;
    for (const auto& event : ParseJsonLines(run.out)) {
      // Not every event carries this parameter; those without it are passed over and not counted.
      if (!event.params.isMember("udf_kv")) continue;
      const Json::Value& udf = event.params["udf_kv"];
      // With decoding on, only page-in events are examined, as their object is known to hold a
      // page id.
      if (decode && event.name == "zr_pgin") {
        ASSERT_TRUE(udf.isObject()) << event.name;
        EXPECT_TRUE(udf["pgid"].isString());
      }
      if (!decode) {
        EXPECT_TRUE(udf.isString()) << event.name;
      }
      ++seen;
    }
    // Without this the case would pass even if no event had carried the parameter.
    EXPECT_GT(seen, 0);
  }
}

TEST_F(SimCliTest, SettingsDirHoldsTheSettingsFileAndRenderWritesSvg) {
  const fs::path svg = dir_ / "scan.svg";
  const ProcessResult run =
      RunProcess({sim_, "--settings-dir", dir_.string(), "--render", svg.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "Corvena/ZrConfig/video-client.ini"));
  std::ifstream in(svg);
  std::string head;
  std::getline(in, head);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // first line begins with the XML declaration.
  EXPECT_EQ(head.rfind("<?xml", 0), 0u);
}

}  // namespace
}  // namespace sim
