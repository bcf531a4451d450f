// The simulator's SVG of a scan renders with a real SVG renderer, and the
// colour of each verdict appears where the object's rectangle is.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <set>
#include <sstream>

#include "sim/svg_render.h"
#include "sim_test_support.h"

namespace sim {
namespace {

// Builds small UIs from text, classifies their nodes and checks how the verdicts are drawn. One
// test writes the SVG, has rsvg-convert turn it into a PNG and reads chosen pixels through a
// Python script, comparing each with the fill colour of the node at that point; it skips when the
// converter is missing. The other looks at the SVG text and the fill colours directly and needs no
// outside program.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

bool HaveRenderer() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

class SimRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("tallyhawk-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// Each node is placed for its verdict. "outside" begins at x=420, past the window's right edge at
// 400. "under" spans 150,40 to 250,140 and so lies wholly within "cover", 140,30 to 260,150; the
// lower stack number is the one in front.
constexpr char kUi[] =
    "window w rect=0,0,400,300\n"
    "page home in=w pgid=home rect=0,0,400,300\n"
    "element shown in=home eid=tile rect=20,40,120,140\n"
    "element outside in=home eid=tile rect=420,200,480,280\n"
    "element under in=home eid=tile rect=150,40,250,140 stack=1\n"
    "box cover in=home rect=140,30,260,150 stack=0\n"
    "element gone in=home eid=tile rect=280,40,380,140 hidden=1\n";

TEST_F(SimRenderTest, VerdictColoursAppearInsideTheirRectangles) {
  if (!HaveRenderer()) GTEST_SKIP() << "rsvg-convert is not installed";
  UiModel model(nullptr);
  simtest::BuildUi(kUi, &model);
  const auto views = simtest::Classify(model);
  const auto svg = dir_ / "scan.svg";
  const auto png = dir_ / "scan.png";
  std::ofstream(svg) << RenderSvg(views);
  ASSERT_EQ(std::system(("rsvg-convert -f png -o '" + png.string() + "' '" + svg.string() + "'")
                            .c_str()),
            0);

  // The smallest left and top over all views give the corner from which the pixel positions below
  // are counted.
  long left = LONG_MAX, top = LONG_MAX;
  for (const auto& v : views) {
    left = std::min<long>(left, v.rect.left);
    top = std::min<long>(top, v.rect.top);
  }
  // Points inside each object, clear of its label, where no other object lies.
  const struct {
    // "cover" is probed at 145,145, in its margin beside "under", which begins at x=150 and ends
    // at y=140.
    const char* id;
    int x, y;
  } probes[] = {{"shown", 70, 110}, {"outside", 450, 260}, {"under", 200, 90}, {"cover", 145, 145},
                {"gone", 330, 110}, {"home", 200, 250}};
  std::string command = "/usr/bin/python3 '" + std::string(std::getenv("TALLYHAWK_SOURCE_DIR")) +
                        "/tests/e2e/png_pixels.py' '" + png.string() + "'";
  // Pixel positions are relative to that corner plus a margin of 10: with left and top both 0, the
  // point 70,110 is read at 80,120.
  for (const auto& p : probes)
    command += " " + std::to_string(p.x - left + 10) + "," + std::to_string(p.y - top + 10);
  std::istringstream colours(RunCommand(command));
  for (const auto& p : probes) {
    std::string colour;
    // Colours are matched to probes by order alone, so both loops must walk the same array. If the
    // script prints too few words, colour stays empty.
    colours >> colour;
    const NodeView* view = simtest::FindView(views, p.id);
    ASSERT_NE(view, nullptr) << p.id;
    EXPECT_EQ(colour, FillColour(*view)) << p.id;
  }
  EXPECT_EQ(simtest::FindView(views, "under")->verdict, Verdict::kCovered);
}

TEST(SimSvgTest, DistinctColourPerVerdictAndEscapedLabels) {
  UiModel model(nullptr);
  simtest::BuildUi(
      "window w rect=0,0,100,100\nelement e in=w eid=\"a<b&c\" rect=10,10,20,20\n", &model);
  const std::string svg = RenderSvg(simtest::Classify(model));
  EXPECT_NE(svg.find("eid a&lt;b&amp;c"), std::string::npos);
  // The raw text must not remain anywhere in the drawing, even beside an escaped copy.
  EXPECT_EQ(svg.find("a<b"), std::string::npos);

  std::set<std::string> colours;
  for (const Verdict verdict : {Verdict::kOutside, Verdict::kCovered, Verdict::kHidden,
                                Verdict::kOffLeft}) {
    NodeView view;
    view.verdict = verdict;
    colours.insert(FillColour(view));
  }
  // The fifth case keeps the default verdict and differs only by having an element id.
  NodeView element;
  element.hasElementId = true;
  colours.insert(FillColour(element));
  // The set drops duplicates, so two cases sharing a colour would leave four entries.
  EXPECT_EQ(colours.size(), 5u);
}

}  // namespace
}  // namespace sim
