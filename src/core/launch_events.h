// The launch-event rule: the events of an app start make the worker pause
// before composing them, 1500 ms for the first of the process and 50 ms for
// every later one. UI thread only, called by the posting of each event.
#ifndef TALLYHAWK_CORE_LAUNCH_EVENTS_H
#define TALLYHAWK_CORE_LAUNCH_EVENTS_H

#include <cstdint>
#include <optional>
#include <string>

// True for "zr_origin_vst", "zr_vst", "zr_act" (locale-aware comparison) and
// for the first "zr_appin" of the process, which it thereby uses up. An
// absent name is never one.
bool IsLaunchEvent(const std::optional<std::u16string>& eventName);

// Counts one more launch event and returns its pause: 1500 ms for the first
// of the process, 50 ms after that.
uint32_t NextLaunchDelayMs();

#endif
