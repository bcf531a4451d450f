// The line PumpWatch writes for a timer left unrun past its grace, as the
// platform's tests of its wording see it.
#ifndef TALLYHAWK_TESTS_CORE_PUMP_WATCH_LINE_H
#define TALLYHAWK_TESTS_CORE_PUMP_WATCH_LINE_H

#include <string>
#include <string_view>
#include <vector>

#include "core/pump_watch.h"
#include "platform/debug_log.h"

namespace pump_watch_testing {

// Every line the watch wrote (one is expected).
inline std::vector<std::string> UnpumpedTimerLines() {
  std::vector<std::string> lines;
  platform::debug_log::SetSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
  core::PumpWatch watch;
  watch.Armed(1000);
  watch.Check(1000 + core::PumpWatch::kGraceMs);
  platform::debug_log::SetSinkForTesting(nullptr);
  return lines;
}

}  // namespace pump_watch_testing

#endif
