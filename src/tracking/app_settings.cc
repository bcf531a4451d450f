// Install flag and visit interval from the settings file.
#include "tracking/app_settings.h"

#include "env/settings_path.h"
#include "platform/profile.h"

namespace app_lifecycle {

namespace {
constexpr int32_t kDefaultIntervalMinutes = 15;
constexpr uint32_t kMsPerMinute = 60000;
}  // namespace

// Any non-zero flag counts as already installed. The write comes before the return, so once it
// reaches the file a later call reads 1 and returns false.
bool CheckFirstRun(IStringProvider* settingsFileNameProvider) {
  const std::u16string path = GetUiSettingsFilePath(settingsFileNameProvider);
  auto& profile = platform::GetProfile();
  if (profile.GetInt(path, u"ZrInstall", u"Flag", 0) != 0) return false;
  profile.WriteString(path, u"ZrInstall", u"Flag", u"1");
  return true;
}

int32_t VisitIntervalMinutes(tracking::ProcessState& process,
                             IStringProvider* settingsFileNameProvider) {
  if (process.visitIntervalMinutes == 0) {
    const std::u16string path = GetUiSettingsFilePath(settingsFileNameProvider);
    const int32_t minutes = platform::GetProfile().GetInt(path, u"ZrWndActive", u"IntervalMinute", 0);
    // A zero becomes 15 before it is cached, so the 0 that marks an unread interval does not come
    // back and later calls skip the file.
    process.visitIntervalMinutes = minutes == 0 ? kDefaultIntervalMinutes : minutes;
  }
  return process.visitIntervalMinutes;
}

bool IsIntervalElapsed(int64_t nowMs, int64_t storedMs, int32_t minutes) {
  // Two's-complement difference, so far-apart times cannot overflow.
  const auto difference =
      static_cast<int64_t>(static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(storedMs));
  // Must come before the unsigned cast below, which would turn -1 into a huge elapsed time.
  if (difference < 0) return false;
  const uint32_t limit = static_cast<uint32_t>(minutes) * kMsPerMinute;
  // For 15 minutes the limit is 900000 ms: a difference of 900000 is not yet elapsed, 900001 is.
  return static_cast<uint64_t>(difference) > limit;
}

}  // namespace app_lifecycle
