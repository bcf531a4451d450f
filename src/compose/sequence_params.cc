// Step 5 of composition: the event's sequence number from its section's
// counter and the numbering time stamp, both kept through the settings
// cache. An absent event name counts under the empty section, which the
// cache keeps in memory only (an INI file cannot hold it).
#include "compose/sequence_params.h"

#include <array>
#include <string>

#include "compose/event_composer.h"
#include "compose/param_slot.h"
#include "env/now_ms_string.h"
#include "env/settings_path.h"
#include "host/settings_cache.h"
#include "platform/text.h"

namespace sequence_params {

namespace {

constexpr char16_t kAppGroupSection[] = u"zr_app_group";
constexpr char16_t kCountKey[] = u"count";
constexpr char16_t kTimeSection[] = u"seq_time";
constexpr char16_t kTimeKey[] = u"timestamp";

constexpr std::array<std::u16string_view, 5> kAppGroupEvents = {
    u"zr_origin_vst", u"zr_vst", u"zr_act", u"zr_appin", u"zr_appout"};
constexpr std::array<std::u16string_view, 6> kStandardSections = {
    kAppGroupSection, u"zr_pgin", u"zr_pgout", u"zr_imp", u"zr_imp_end", u"zr_clck"};

// The number that follows the section's stored count, restarting the
// standard counters past the limit. A negative or overlarge count compares
// as unsigned, so it restarts too.
uint32_t NextNumber(CSettingsCache& cache, const std::u16string& file,
                    const std::u16string& section) {
  const int32_t stored = cache.GetInt(file, section, kCountKey);
  const uint32_t next = static_cast<uint32_t>(stored) + 1u;
  if (next <= kMaxSequenceNumber) return next;
  ResetCounters(cache, file);
  return 1;
}

// The file's numbering time stamp, taken now and stored when it has none.
std::u16string NumberingTime(CSettingsCache& cache, const std::u16string& file) {
  std::u16string stamp = cache.GetString(file, kTimeSection, kTimeKey, u"");
  if (stamp.empty()) {
    stamp = NowMsString();
    cache.SetValue(file, kTimeSection, kTimeKey, stamp);
  }
  return stamp;
}

}  // namespace

bool IsAppGroupEvent(const std::optional<std::u16string>& eventName) {
  if (!eventName) return false;
  for (std::u16string_view name : kAppGroupEvents)
    if (*eventName == name) return true;
  return false;
}

void ResetCounters(CSettingsCache& cache, const std::u16string& settingsFile) {
  for (std::u16string_view section : kStandardSections)
    cache.SetValue(settingsFile, std::u16string(section), kCountKey, u"0");
}

}  // namespace sequence_params

void EventComposer::AddSequenceParams(CSettingsCache& cache,
                                      const std::optional<std::u16string>& name) {
  eventName = name;
  const std::u16string file = GetWorkerSettingsFilePath(settingsFileNameProvider);
  const std::u16string section =
      sequence_params::IsAppGroupEvent(name) ? std::u16string(sequence_params::kAppGroupSection)
                                             : name.value_or(std::u16string());
  const std::string number = std::to_string(sequence_params::NextNumber(cache, file, section));
  compose::Slot(eventParams, "zr_seqid") = number;
  cache.SetValue(file, section, sequence_params::kCountKey, platform::Utf8ToUtf16(number));
  platform::Utf16ToUtf8(sequence_params::NumberingTime(cache, file),
                        compose::Slot(eventParams, "zr_seqtime"));
}
