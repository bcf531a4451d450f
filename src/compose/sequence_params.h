// Sequence numbers ("zr_seqid") and the numbering time stamp ("zr_seqtime")
// of every event, counted per event name (the five application-level events
// share one counter) in the settings file through the settings cache.
//
// Thread: the worker only; its single thread makes the read-increment-store
// of a counter safe without a lock of its own.
#ifndef TALLYHAWK_COMPOSE_SEQUENCE_PARAMS_H
#define TALLYHAWK_COMPOSE_SEQUENCE_PARAMS_H

#include <cstdint>
#include <optional>
#include <string>

#include "host/settings_cache.h"

namespace sequence_params {

// The highest number reported; the next one restarts the standard counters.
inline constexpr uint32_t kMaxSequenceNumber = 299999;

// True for "zr_origin_vst", "zr_vst", "zr_act", "zr_appin" and "zr_appout"
// (exact, case-sensitive).
bool IsAppGroupEvent(const std::optional<std::u16string>& eventName);

// Stores "0" as the count of the app group and of "zr_pgin", "zr_pgout",
// "zr_imp", "zr_imp_end" and "zr_clck" of `settingsFile` in `settings`, in
// that order.
void ResetCounters(CSettingsCache& settings, const std::u16string& settingsFile);

}  // namespace sequence_params

#endif
