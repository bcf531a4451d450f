// The reporter's ten-minute settings flush, driven through the host's
// UI loop on virtual time.
#include <gtest/gtest.h>

#include <string>

#include "core/reporter_fixture.h"
#include "core/ui_loop.h"
#include "fakehost/fake_providers.h"
#include "platform/testing/scoped_config_folder.h"
#include "platform/testing/profile_text.h"
#include "platform/testing/temp_dir.h"

namespace {

// Checks that event counters reach the settings file when the flush timer runs, not when an event
// is posted. The fixture points the config folder at a temporary directory and names the file
// "flush"; Pump moves the virtual clock and then runs the due timers.
class FlushTimerTest : public ReporterTest {
 protected:
  FlushTimerTest() : config_(folder_.Path()) {
    reporter_->SetSettingsFileNameProvider(&baseName_);
  }

  std::string SettingsFile() const { return platform::ProfileText(folder_.Join("Corvena/ZrConfig/flush.ini")); }

  // Moves virtual time on and lets the UI thread run what is due.
  void Pump(uint32_t ms) {
    clock_.Advance(ms);
    uiloop::RunDueTimers();
  }

  // Declared before config_, which is built from its path.
  platform::TempDir folder_;
  platform::ScopedConfigFolder config_;
  fakehost::FakeStringProvider baseName_{std::string("flush")};
};

TEST_F(FlushTimerTest, WritesTheCountersEveryTenMinutesOfPumpedTime) {
  ReportOne(u"foo");
  EXPECT_EQ(static_cast<int32_t>(CTallyhawk::kSettingsFlushPeriodMs), uiloop::NextTimerDelay());
  Pump(CTallyhawk::kSettingsFlushPeriodMs - 1);
  EXPECT_EQ("", SettingsFile());

  Pump(1);
  EXPECT_NE(std::string::npos, SettingsFile().find("[foo]\ncount=1\n")) << SettingsFile();

  // The new count stays in memory: half a period later the file still says 1, and the second half
  // brings it to 2.
  ReportOne(u"foo");
  Pump(CTallyhawk::kSettingsFlushPeriodMs / 2);
  EXPECT_NE(std::string::npos, SettingsFile().find("count=1\n"));
  Pump(CTallyhawk::kSettingsFlushPeriodMs / 2);
  EXPECT_NE(std::string::npos, SettingsFile().find("[foo]\ncount=2\n")) << SettingsFile();
}

}  // namespace
