// The plugin's settings from the environment: lists split at "," and ";",
// the objectName approximation only when asked for by name, and numbers
// that are malformed or negative keep their defaults.
#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "plugin_settings.h"

namespace tallyhawk::qt::plugin {
namespace {

TEST(PluginSettingsTest, NothingSetGivesTheDefaults) {
  // Passing nullopt takes the variable away for this test, so a value set in the shell that runs
  // it cannot change the result.
  platform::ScopedEnv output("TALLYHAWK_QT_OUTPUT", std::nullopt);
  platform::ScopedEnv mains("TALLYHAWK_QT_MAIN_WINDOWS", std::nullopt);
  platform::ScopedEnv ids("TALLYHAWK_QT_IDS", std::nullopt);
  platform::ScopedEnv tick("TALLYHAWK_QT_TICK_MS", std::nullopt);
  platform::ScopedEnv measure("TALLYHAWK_QT_MEASURE", std::nullopt);
  const Settings settings = FromEnvironment();
  EXPECT_TRUE(settings.options.mainWindows.isEmpty());
  EXPECT_FALSE(settings.options.idsFromObjectNames);
  // Compared with a fresh Options rather than a number, so the test still holds when the default
  // changes.
  EXPECT_EQ(settings.options.tickIntervalMs, Options().tickIntervalMs);
  EXPECT_TRUE(settings.output.isEmpty());
  EXPECT_EQ(settings.measuredScans, 0);
}

TEST(PluginSettingsTest, ValuesAreReadAndBadNumbersKeepTheirDefaults) {
  struct Row {
    const char* mains;
    const char* ids;
    const char* tick;
    QStringList wantMains;
    bool wantIds;
    int wantTick;
  } rows[] = {
      {"MDIWindow", "objectName", "0", {"MDIWindow"}, true, 0},
      {"main;player,,mini;", "OBJECTNAME", "500", {"main", "player", "mini"}, true, 500},
      {"", "objectNames", "-5", {}, false, Options().tickIntervalMs},
      {";;", "yes", "soon", {}, false, Options().tickIntervalMs},
  };
  // The second row splits into main, player, an empty entry, mini and another empty entry, and the
  // empty ones are dropped, as in ";;", which gives no names at all. OBJECTNAME matches whatever
  // its case, while objectNames is a different word and does not. A tick of 0 is a valid value and
  // is kept; -5 and "soon" fall back to the default.
  for (const Row& row : rows) {
    platform::ScopedEnv mains("TALLYHAWK_QT_MAIN_WINDOWS", row.mains);
    platform::ScopedEnv ids("TALLYHAWK_QT_IDS", row.ids);
    platform::ScopedEnv tick("TALLYHAWK_QT_TICK_MS", row.tick);
    // Read anew for each row, while that row's three overrides are in force.
    const Settings settings = FromEnvironment();
    EXPECT_EQ(settings.options.mainWindows, row.wantMains) << row.mains;
    EXPECT_EQ(settings.options.idsFromObjectNames, row.wantIds) << row.ids;
    EXPECT_EQ(settings.options.tickIntervalMs, row.wantTick) << row.tick;
  }
}

}  // namespace
}  // namespace tallyhawk::qt::plugin
