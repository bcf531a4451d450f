// A desktop whose system bus and X display accept connections and never
// answer: through the reporter, the first event waits at most one bound
// however many sources are silent, every later one not at all, and
// WaitForDelivery returns within its own limit plus that bound. Virtual time keeps the sources in
// their back-off, as they would be between their retries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "core/reporter_fixture.h"
#include "platform/posix/system_info_sources.h"
#include "platform/posix/testing/silent_socket.h"
#include "platform/testing/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The first event's bound, and room for a loaded machine.
constexpr milliseconds kBound(platform::posix::kDeviceQueryLimitMs);
constexpr milliseconds kSlack(500);

// Which of the two sources hangs; the other is absent (fails at once).
struct Desk {
  const char* name;
  bool silentBus;
  bool silentDisplay;
  int displayFrom;  // a display number of its own: the source's back-off is per name
};

class SilentDevicesTest : public ReporterTest, public ::testing::WithParamInterface<Desk> {
 protected:
  SilentDevicesTest()
      : bus_(dir_.Join("system_bus_socket"), false),
        display_(platform::SilentSocket::FreeDisplay(GetParam().displayFrom + getpid() % 60, displaySocket_)),
        busEnv_("DBUS_SYSTEM_BUS_ADDRESS",
                "unix:path=" + dir_.Join(GetParam().silentBus ? "system_bus_socket" : "absent")),
        displayEnv_("DISPLAY", GetParam().silentDisplay ? display_ : std::string()) {}

  void SetUp() override {
    ASSERT_TRUE(bus_.ok());
    ASSERT_FALSE(display_.empty());
  }

  platform::TempDir dir_;
  platform::SilentSocket bus_;
  std::unique_ptr<platform::SilentSocket> displaySocket_;
  std::string display_;
  platform::ScopedEnv busEnv_;
  platform::ScopedEnv displayEnv_;
};

TEST_P(SilentDevicesTest, NoEventWaitsLongerThanTheBounds) {
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    const fakehost::RecordedEvent event = ReportOne(u"zr_clck", {{"zr_eid", "e" + std::to_string(i)}});
    const auto took = Clock::now() - start;
    EXPECT_EQ(event.Get("resolution"), "0 * 0");
    EXPECT_EQ(event.Get("dpi"), "0");
    EXPECT_EQ(event.Get("wifi_ssid"), "");
    EXPECT_EQ(event.Get("wifi_mac"), "");
    if (i == 0)
      EXPECT_LE(took, kBound + kSlack) << "the first event asks each source once, within one bound";
    else
      EXPECT_LT(took, kBound) << "event " << i << " waited for a source";
  }
}

TEST_P(SilentDevicesTest, WaitForDeliveryReturnsWithinItsLimitPlusTheBound) {
  Report(u"zr_clck", {{"zr_eid", "first"}});
  const auto start = Clock::now();
  EXPECT_TRUE(SUCCEEDED(reporter_->WaitForDelivery(20)));
  EXPECT_LE(Clock::now() - start, milliseconds(20) + kBound + kSlack);
  EXPECT_EQ(Drain().size(), 1u) << "the event is delivered all the same";
}

INSTANTIATE_TEST_SUITE_P(Desks, SilentDevicesTest,
                         ::testing::Values(Desk{"bus", true, false, 600}, Desk{"display", false, true, 700},
                                           Desk{"both", true, true, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
