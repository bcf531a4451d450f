// The last step of every event, on the worker thread: hand the composed
// event to the host's report channel and, when the settings file switches
// it on, send a one-line copy to the inspection tool's window.
#ifndef TALLYHAWK_CORE_DELIVERY_H
#define TALLYHAWK_CORE_DELIVERY_H

#include <optional>
#include <string>
#include <string_view>

#include "compose/event_composer.h"
#include "compose/param_map.h"
#include "tallyhawk/host.h"

// Adds the event's own keys, then delivers it as DeliverComposedEvent does.
// Errors (lack of memory) propagate and leave the event undelivered.
void DeliverEvent(EventComposer& composer);

// Reports `params` under `eventName` to `channel` (skipped when null; an
// absent name is a null BSTR; the flag is 1), then sends the inspection
// copy when enabled. `params` is read, never changed.
void DeliverComposedEvent(IReportChannel* channel, const std::optional<std::u16string>& eventName,
                          const ParamMap& params, IStringProvider* settingsFileNameProvider);

// Every byte outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) as "%" and two
// upper-case hex digits.
std::string PercentEncode(std::string_view text);

// [zr_jw_spy_tool] "switch" of the settings file, non-zero meaning on.
// Read by the first call of the process and fixed from then on; no
// settings path means off, without touching any file.
bool IsInspectionEnabled(IStringProvider* settingsFileNameProvider);

// "key=value&" per entry in key order; values that hold "=" or "&" are
// percent-encoded, keys never are.
std::string InspectionText(const ParamMap& params);

// Sends "eventcode=" + name + "&" + text to the inspection window, if there
// is one; waits at most the transport's bound. An absent name counts as empty.
void SendToInspectionWindow(std::string_view eventNameUtf8, std::string_view text);

#endif
