// Which posted events are launch events, and how long each one pauses.
#include "core/launch_events.h"

#include <limits>

#include "core/pipeline_state.h"
#include "platform/collate.h"

namespace {

constexpr uint32_t kFirstLaunchDelayMs = 1500;
constexpr uint32_t kLaterLaunchDelayMs = 50;

}  // namespace

bool IsLaunchEvent(const std::optional<std::u16string>& eventName) {
  if (!eventName) return false;
  for (const char16_t* name : {u"zr_origin_vst", u"zr_vst", u"zr_act"}) {
    if (platform::CollateEqual(*eventName, name)) return true;
  }
  PipelineState& state = GetPipelineState();
  if (state.firstAppInPending && platform::CollateEqual(*eventName, u"zr_appin")) {
    state.firstAppInPending = false;
    return true;
  }
  return false;
}

uint32_t NextLaunchDelayMs() {
  PipelineState& state = GetPipelineState();
  // Saturates rather than overflowing; only "first or not" matters.
  if (state.launchEventCount < std::numeric_limits<int32_t>::max()) ++state.launchEventCount;
  return state.launchEventCount == 1 ? kFirstLaunchDelayMs : kLaterLaunchDelayMs;
}
