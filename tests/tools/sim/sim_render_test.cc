// The simulator's SVG of a scan renders with a real SVG renderer: boxes in
// tree order with the colour of each verdict where one sees the object,
// covered objects outlined, labels clear of children, the scan's events
// marked on their boxes and a title with the scan's time and window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/testing/temp_dir.h"
#include "sim/scan_marks.h"
#include "sim/scene_layout.h"
#include "sim/svg_render.h"
#include "sim_test_support.h"

namespace sim {
namespace {

// Draws small scans and checks the picture both as SVG text and as pixels. Scenario lines become a
// UiModel, its classified views fill a ScanRecord, and RenderSvg turns that into SVG. The fixture
// then has rsvg-convert make a PNG and reads colours back through a Python script run by
// RunCommand, which returns an empty string if the pipe cannot be opened. Render must run before
// Ask, as it writes the PNG and sets the origin that Ask subtracts. Tests outside the fixture need
// no renderer and look at the text, the marks or the paint order directly.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

// The shell's "command -v" exits with 0 only when it finds the program; its output is discarded.
bool HaveRenderer() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// Builds a scan from scenario lines. The time and window name are fixed, so the lines should
// declare a window "w" and a title reads 01:02.050. BuildUi's ASSERT leaves only BuildUi: lines
// that do not parse fail the test, but this function carries on with an empty model.
ScanRecord ScanOf(const std::string& ui) {
  UiModel model(nullptr);
  simtest::BuildUi(ui, &model);
  ScanRecord scan;
  scan.atMs = 62050;
  scan.windows = {"w"};
  scan.views = simtest::Classify(model);
  return scan;
}

// Makes an event that points at a box through one key, such as zr_eid. The optional udf JSON
// carries further properties that tell boxes with the same id apart.
fakehost::RecordedEvent Event(const std::string& name, const std::string& key,
                              const std::string& id, const std::string& udf = "") {
  fakehost::RecordedEvent event;
  event.name = name;
  event.params = {{"udf_kv", udf}, {key, id}};
  return event;
}

// Renders a scan to PNG and answers png_pixels.py queries in UI coordinates.
class SimRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a machine without the renderer
    // reports a skip, not a failure.
    if (!HaveRenderer()) GTEST_SKIP() << "rsvg-convert is not installed";
    // With an empty path, scan.svg and scan.png would land in the current directory.
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
  }

  void Render(const ScanRecord& scan) {
    svg_ = RenderSvg(scan);
    std::smatch box;
    // The first two viewBox numbers are the UI coordinates of the picture's top-left corner. They
    // may be negative, as boxes can lie left of or above zero.
    ASSERT_TRUE(std::regex_search(svg_, box, std::regex("viewBox=\"(-?\\d+) (-?\\d+) ")));
    originX_ = std::stol(box[1]);
    originY_ = std::stol(box[2]);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before rsvg-convert reads it.
    std::ofstream(dir_ / "scan.svg") << svg_;
    ASSERT_EQ(std::system(("rsvg-convert -f png -o '" + (dir_ / "scan.png").string() + "' '" +
                           (dir_ / "scan.svg").string() + "'")
                              .c_str()),
              0);
  }

  // One answer per query: "x,y" gives a colour, "x0,y0,x1,y1" a count of ink.
  std::vector<std::string> Ask(const std::vector<std::vector<long>>& queries) {
    std::string command = "/usr/bin/python3 '" + std::string(std::getenv("TALLYHAWK_SOURCE_DIR")) +
                          "/tests/tools/sim/png_pixels.py' '" + (dir_ / "scan.png").string() + "'";
    for (const auto& q : queries) {
      command += " ";
      // Numbers at even positions are x and at odd positions y, which serves points and rectangles
      // alike. With an origin of -20,-30 the UI point 70,110 becomes pixel 90,140.
      for (size_t i = 0; i < q.size(); ++i)
        command += (i ? "," : "") + std::to_string(q[i] - (i % 2 ? originY_ : originX_));
    }
    std::istringstream in(RunCommand(command));
    std::vector<std::string> answers;
    for (std::string word; in >> word;) answers.push_back(word);
    // Pads with empty strings if the script printed too little, so callers can index one answer
    // per query; an empty answer then fails the colour comparison.
    answers.resize(queries.size());
    return answers;
  }

  platform::TempDir temp_;
  std::filesystem::path dir_;
  std::string svg_;
  long originX_ = 0, originY_ = 0;
};

// One page with an element in plain view, one beyond the window's right edge at 400, one wholly
// inside a box that reaches 10 units further on each side, and one hidden.
constexpr char kUi[] =
    "window w rect=0,0,400,300\n"
    "page home in=w pgid=home rect=0,0,400,300\n"
    "element shown in=home eid=tile rect=20,40,120,140\n"
    "element outside in=home eid=tile rect=420,200,480,280\n"
    "element under in=home eid=tile rect=150,40,250,140 stack=1\n"
    "box cover in=home rect=140,30,260,150 stack=0\n"
    "element gone in=home eid=tile rect=280,40,380,140 hidden=1\n";

TEST_F(SimRenderTest, WhatCoversWhatIsWhatOneSees) {
  const ScanRecord scan = ScanOf(kUi);
  Render(scan);
  // Points inside each object, clear of labels, where no later box lies;
  // the covered element shows as its outline on top of the box covering it.
  const struct {
    const char* id;
    // For "under", x=200 is its middle, where the cover's fill is seen, while x=150 is its left
    // edge, where its own outline shows through.
    long x, y;
    const char* seen;  // whose fill is seen there
  } probes[] = {{"shown", 70, 110, "shown"},   {"outside", 450, 260, "outside"},
                {"under", 200, 90, "cover"},   {"under", 150, 90, "under"},
                {"cover", 255, 145, "cover"},  {"gone", 330, 110, "gone"},
                {"home", 200, 250, "home"}};
  std::vector<std::vector<long>> queries;
  for (const auto& p : probes) queries.push_back({p.x, p.y});
  const auto colours = Ask(queries);
  for (size_t i = 0; i < std::size(probes); ++i) {
    const NodeView* seen = simtest::FindView(scan.views, probes[i].seen);
    ASSERT_NE(seen, nullptr) << probes[i].seen;
    // Compares with FillColour instead of a literal, so changing the palette does not break the
    // test.
    EXPECT_EQ(colours[i], FillColour(*seen)) << probes[i].id << " at " << probes[i].x;
  }
  EXPECT_EQ(simtest::FindView(scan.views, "under")->verdict, Verdict::kCovered);
}

TEST_F(SimRenderTest, LaterSiblingsAndChildrenLieOverWhatCameBefore) {
  // A partial overlap covers nothing for the scan: both stay collected.
  const ScanRecord scan = ScanOf(
      "window w rect=0,0,300,300\n"
      "element first in=w eid=a rect=0,100,200,300\n"
      "box second in=w rect=100,100,300,300\n"
      "element child in=second eid=c rect=150,150,250,250\n");
  Render(scan);
  // 150,120 lies where first and second overlap, above the child, which starts at y=150. 50,280
  // lies in first alone, and 200,200 in the middle of the child.
  const auto colours = Ask({{150, 120}, {50, 280}, {200, 200}});
  EXPECT_EQ(colours[0], FillColour(*simtest::FindView(scan.views, "second")));
  EXPECT_EQ(colours[1], FillColour(*simtest::FindView(scan.views, "first")));
  EXPECT_EQ(colours[2], FillColour(*simtest::FindView(scan.views, "child")));
}

TEST_F(SimRenderTest, LabelsStayClearOfChildren) {
  // The page's top-left corner, where a label would go first, lies under
  // its child; the label goes where the page is still seen.
  const ScanRecord scan = ScanOf(
      "window w rect=0,0,400,300\n"
      "page home in=w pgid=home rect=0,0,400,300\n"
      "element top in=home eid=top rect=0,0,400,200\n");
  Render(scan);
  std::smatch label;
  ASSERT_TRUE(std::regex_search(svg_, label,
                                std::regex("<text x=\"(-?\\d+)\" y=\"(-?\\d+)\"[^>]*>home \\(pgid home\\)<")));
  const long x = std::stol(label[1]), y = std::stol(label[2]);
  // An SVG text's y is its baseline, so the label reaches upwards from it. The width of 60 is an
  // assumed extent, not a measured one.
  const Box text{x, y - kLabelHeight, x + 60, y};
  EXPECT_FALSE(Intersect(text, {0, 0, 400, 200})) << x << "," << y;
  EXPECT_TRUE(Intersect(text, {0, 200, 400, 300})) << x << "," << y;
  // The position in the SVG text does not prove that the label is visible, so the drawn pixels of
  // the page's uncovered strip are counted too.
  const auto ink = Ask({{0, 200, 400, 300}});
  EXPECT_GT(std::stol(ink[0]), 20) << "no label is seen on the page's own part";
}

TEST_F(SimRenderTest, ScanEventsAreMarkedOnTheirBoxesUnderATitle) {
  ScanRecord scan = ScanOf(
      "window w rect=0,0,400,300\n"
      "page home in=w pgid=home rect=0,0,400,300\n"
      "element a in=home eid=tile rect=20,40,120,140 params=\"pos=1\"\n"
      "element b in=home eid=tile rect=220,40,320,140 params=\"pos=2\"\n"
      "element off in=home eid=gone rect=500,40,600,140\n");
  // Both a and b have the eid "tile", and only pos=2 in the udf JSON picks b. "gone" finds the box
  // outside the window, while "away" matches nothing and must be listed as having no box.
  scan.events = {Event("zr_pgin", "zr_pgid", "home"),
                 Event("zr_imp", "zr_eid", "tile", "{\"eid\":\"tile\",\"pos\":\"2\"}"),
                 Event("zr_imp_end", "zr_eid", "gone"), Event("zr_imp_end", "zr_eid", "away"),
                 Event("zr_appin", "zr_window_name", "w")};
  Render(scan);
  EXPECT_NE(svg_.find(">scan at 01:02.050 (host time), window w<"), std::string::npos);
  EXPECT_NE(svg_.find(">b (eid tile) [zr_imp]<"), std::string::npos);
  EXPECT_NE(svg_.find(">a (eid tile)<"), std::string::npos);
  EXPECT_NE(svg_.find(">home (pgid home) [zr_pgin]<"), std::string::npos);
  EXPECT_NE(svg_.find(">zr_imp_end eid away: no such box in this scan<"), std::string::npos);
  // Each marked box is outlined in its event's colour; the unmarked one is not.
  const auto colours = Ask({{220, 90}, {20, 90}, {0, 250}, {500, 90}});
  EXPECT_EQ(colours[0], MarkColour("zr_imp"));
  EXPECT_NE(colours[1], MarkColour("zr_imp"));
  EXPECT_EQ(colours[2], MarkColour("zr_pgin"));
  EXPECT_EQ(colours[3], MarkColour("zr_imp_end"));
}

TEST(SimScanMarksTest, LookAlikeTilesAreMarkedOnceEachPreferringTheOnesThatChanged) {
  ScanRecord scan = ScanOf(
      "window w rect=0,0,400,300\n"
      "element t1 in=w eid=tile rect=0,0,50,50\n"
      "element t2 in=w eid=tile rect=60,0,110,50\n"
      "element t3 in=w eid=tile rect=120,0,170,50\n");
  // Starts as a copy of the current views, so only the tiles changed below differ. Index 0 is the
  // window, which makes 1 and 3 the tiles t1 and t3. Handing out the two events in plain tree
  // order would wrongly mark t1 and t2.
  scan.previous = scan.views;
  scan.previous[1].verdict = Verdict::kOutside;  // t1 and t3 came into view
  scan.previous[3].verdict = Verdict::kOutside;
  scan.events = {Event("zr_imp", "zr_eid", "tile"), Event("zr_imp", "zr_eid", "tile")};
  const ScanMarks marks = MarkScanEvents(scan);
  ASSERT_EQ(marks.perView.size(), 4u);  // the window, then the tiles
  EXPECT_EQ(marks.perView[1], std::vector<std::string>{"zr_imp"});
  EXPECT_TRUE(marks.perView[2].empty());
  EXPECT_EQ(marks.perView[3], std::vector<std::string>{"zr_imp"});
  EXPECT_TRUE(marks.unplaced.empty());
}

TEST(SimSvgTest, DistinctColourPerVerdictAndEscapedLabels) {
  ScanRecord scan =
      ScanOf("window w rect=0,0,100,100\nelement e in=w eid=\"a<b&c\" rect=10,10,20,20\n");
  // Set on the view after parsing. XML 1.0 does not allow the control byte 0x01, which becomes
  // "?", and 0xFF is not valid UTF-8, so it becomes U+FFFD, the bytes EF BF BD.
  scan.views[1].id = "bad\x01\xff";
  const std::string svg = RenderSvg(scan);
  EXPECT_NE(svg.find("eid a&lt;b&amp;c"), std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  EXPECT_NE(svg.find(">bad?\xEF\xBF\xBD (eid"), std::string::npos) << "control and invalid bytes";

  // A set drops duplicates, so it reaches five entries only if the four verdicts and the element
  // left at its default verdict all have different colours.
  std::set<std::string> colours;
  for (const Verdict verdict : {Verdict::kOutside, Verdict::kCovered, Verdict::kHidden,
                                Verdict::kOffLeft}) {
    NodeView view;
    view.verdict = verdict;
    colours.insert(FillColour(view));
  }
  NodeView element;
  element.hasElementId = true;
  colours.insert(FillColour(element));
  EXPECT_EQ(colours.size(), 5u);
}

TEST(SimSvgTest, PaintOrderIsTreeOrderWithHiddenSiblingsFirst) {
  // h is declared after a but must be painted before it, so that a hidden box does not lie over
  // its visible siblings. a1 follows its parent directly, ahead of b.
  const ScanRecord scan = ScanOf(
      "window w rect=0,0,100,100\n"
      "box a in=w rect=0,0,50,50\nbox a1 in=a rect=0,0,10,10\n"
      "box h in=w rect=0,0,50,50 hidden=1\nbox b in=w rect=0,0,50,50\n");
  std::vector<std::string> ids;
  for (const size_t i : PaintOrder(scan.views)) ids.push_back(scan.views[i].id);
  EXPECT_EQ(ids, (std::vector<std::string>{"w", "h", "a", "a1", "b"}));
}

TEST(SimSvgTest, RectanglesAtTheEndsOfTheRangeGiveAWellFormedPicture) {
  // The window's width is 2147483647 - (-2147483648) = 4294967295, which does not fit a signed
  // 32-bit integer; computed in one it could come out negative, which the last check rules out.
  const std::string svg = RenderSvg(ScanOf(
      "window w rect=-2147483648,-2147483648,2147483647,2147483647\n"
      "element e in=w eid=a rect=2147483600,2147483600,2147483647,2147483647\n"
      "element f in=w eid=b rect=-2147483648,-2147483648,-2147483600,-2147483600\n"));
  EXPECT_NE(svg.find("width=\"4294967295\""), std::string::npos);
  EXPECT_NE(svg.find("x=\"-2147483648\""), std::string::npos);
  EXPECT_EQ(svg.find("x=\"-2147483648\" y=\"-2147483648\" width=\"-"), std::string::npos);
}

}  // namespace
}  // namespace sim
