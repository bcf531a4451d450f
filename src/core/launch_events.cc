// Which posted events are launch events, and how long each one pauses.
#include "core/launch_events.h"

#include <limits>
#include <string>
#include <unordered_map>

#include "core/pipeline_state.h"
#include "platform/collate.h"
#include "platform/per_thread.h"

namespace {

constexpr uint32_t kFirstLaunchDelayMs = 1500;
constexpr uint32_t kLaterLaunchDelayMs = 50;
// Distinct event names a process posts are few; beyond this the cache starts over.
constexpr size_t kMaxCachedNames = 64;

enum class NameKind { kVisitOrActivation, kAppIn, kOther };

NameKind ClassifyByCollation(const std::u16string& eventName) {
  for (const char16_t* name : {u"zr_origin_vst", u"zr_vst", u"zr_act"}) {
    if (platform::CollateEqual(eventName, name)) return NameKind::kVisitOrActivation;
  }
  return platform::CollateEqual(eventName, u"zr_appin") ? NameKind::kAppIn : NameKind::kOther;
}

// What a name compares equal to does not change within a process, so each
// name is collated once per thread rather than at every post.
NameKind Classify(const std::u16string& eventName) {
  struct Known {
    std::unordered_map<std::u16string, NameKind> names;
  };
  std::unordered_map<std::u16string, NameKind>& known = platform::PerThread<Known>().names;
  if (const auto found = known.find(eventName); found != known.end()) return found->second;
  if (known.size() >= kMaxCachedNames) known.clear();
  const NameKind kind = ClassifyByCollation(eventName);
  known.emplace(eventName, kind);
  return kind;
}

}  // namespace

bool IsLaunchEvent(const std::optional<std::u16string>& eventName) {
  if (!eventName) return false;
  const NameKind kind = Classify(*eventName);
  if (kind == NameKind::kVisitOrActivation) return true;
  PipelineState& state = GetPipelineState();
  if (state.firstAppInPending && kind == NameKind::kAppIn) {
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
