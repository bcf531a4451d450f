// The simulator's command line: long options with "=" or a separate value,
// bundled short options, "--", and every refusal naming what is wrong.
#include <gtest/gtest.h>

#include "sim/options.h"

namespace sim {
namespace {

// Runs argument lists through ParseOptions and checks both outcomes. An accepted list must give
// the expected fields, and a refused one must return false with the exact message. An accepted row
// holds a whole Options value, so a field the row does not set is expected to keep its default.
// Both tests walk a table with a fresh Options and error string per row, so no row sees what an
// earlier one left behind.
struct Accepted {
  std::vector<std::string> args;
  Options want;
};

TEST(SimOptionsTest, AcceptedCommandLines) {
  // Starts from a default Options and lets the row's lambda change it, so a row spells out only
  // what differs. The parameter is generic because each lambda has its own type.
  auto with = [](auto set) {
    Options o;
    set(o);
    return o;
  };
  const Accepted cases[] = {
      {{}, {}},
      {{"--render=a.svg", "x.scn"}, with([](Options& o) { o.renderFile = "a.svg"; o.scenarioFile = "x.scn"; })},
      {{"x.scn", "--render", "a.svg"}, with([](Options& o) { o.renderFile = "a.svg"; o.scenarioFile = "x.scn"; })},
      {{"-jki"}, with([](Options& o) { o.json = o.keep = o.inspect = true; })},
      {{"-vr", "a.svg"}, with([](Options& o) { o.verbose = true; o.renderFile = "a.svg"; })},
      {{"-ra.svg", "-s"}, with([](Options& o) { o.renderFile = "a.svg"; o.stable = true; })},
      {{"--json", "--decode"}, with([](Options& o) { o.json = o.decode = true; })},
      {{"-r", "a.svg", "--render-at=2s"}, with([](Options& o) { o.renderFile = "a.svg"; o.renderAtMs = 2000; })},
      {{"--settings-dir", "dir"}, with([](Options& o) { o.settingsDir = "dir"; })},
      {{"--", "-odd.scn"}, with([](Options& o) { o.scenarioFile = "-odd.scn"; })},
      {{"-h"}, with([](Options& o) { o.help = true; })},
  };
  for (const auto& c : cases) {
    Options got;
    std::string error;
    // A failed parse ends the whole test here, since comparing the fields of a refused line would
    // only add noise.
    ASSERT_TRUE(ParseOptions(c.args, &got, &error)) << ::testing::PrintToString(c.args) << error;
    const std::string args = ::testing::PrintToString(c.args);
    EXPECT_EQ(got.scenarioFile, c.want.scenarioFile) << args;
    EXPECT_EQ(got.renderFile, c.want.renderFile) << args;
    EXPECT_EQ(got.renderAtMs, c.want.renderAtMs) << args;
    EXPECT_EQ(got.settingsDir, c.want.settingsDir) << args;
    // Both lists must name the flags in the same order. A flag added to Options goes unchecked
    // until it is added to both.
    EXPECT_EQ(std::vector<bool>({got.json, got.verbose, got.stable, got.decode, got.keep,
                                 got.inspect, got.help}),
              std::vector<bool>({c.want.json, c.want.verbose, c.want.stable, c.want.decode,
                                 c.want.keep, c.want.inspect, c.want.help}))
        << args;
  }
}

TEST(SimOptionsTest, RefusalsNameTheFault) {
  const struct {
    std::vector<std::string> args;
    // The whole message, compared for equality. It names the option as typed: "-r" stays "-r",
    // while "--colour=red" is reported without its value.
    const char* error;
  } cases[] = {
      {{"--colour"}, "unknown option --colour"},
      {{"--colour=red"}, "unknown option --colour"},
      {{"-jx"}, "unknown option -x"},
      {{"--json=yes"}, "--json takes no value"},
      {{"--render"}, "--render needs a value"},
      {{"-j", "-r"}, "-r needs a value"},
      {{"--render="}, "--render needs a file"},
      {{"--settings-dir="}, "--settings-dir needs a folder"},
      {{"-v", "--json"}, "--json, --verbose and --stable are different outputs; choose one"},
      {{"--stable", "-j"}, "--json, --verbose and --stable are different outputs; choose one"},
      {{"--decode"}, "--decode applies to --json only"},
      {{"--render-at=2s"}, "--render-at needs --render"},
      {{"-r", "a.svg", "--render-at=soon"}, "--render-at: bad time \"soon\" (e.g. 1500ms, 2s, 16m)"},
      {{"--keep", "--settings-dir=d"}, "--keep applies to the temporary folder; a --settings-dir is always kept"},
      {{"a.scn", "b.scn"}, "only one scenario file can be played (b.scn)"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, &options, &error)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace sim
