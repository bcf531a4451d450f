// Step 5 of composition: the event's sequence number from its section's
// counter and the numbering time stamp, both kept through the settings
// cache. An absent event name counts under the empty section, which the
// cache keeps in memory only (an INI file cannot hold it).
#include "compose/sequence_params.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "compose/event_composer.h"
#include "compose/param_slot.h"
#include "env/now_ms_string.h"
#include "env/settings_path.h"
#include "host/settings_cache.h"
#include "platform/decimal_text.h"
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

// The cache entries the thread has found for the file it numbers in: the
// counters of the sections it numbered and the time stamp, so that an event
// of a known section searches no map. A few sections are kept; an event of
// another one looks its counter up and takes the last place.
struct KnownEntries {
  static constexpr size_t kMaxSections = 16;
  struct Counter {
    std::u16string section;
    CSettingsCache::Entry entry;
  };

  const CSettingsCache* cache = nullptr;
  uint64_t generation = 0;
  std::u16string file;
  CSettingsCache::Entry time;  // null until first asked
  std::vector<Counter> counters;
  std::u16string stamp;  // the time stamp's text, its storage reused

  // Forgets everything unless it was found in `owner` for `path` since the
  // cache was last emptied.
  void Check(const CSettingsCache& owner, const std::u16string& path) {
    const uint64_t now = owner.Generation();
    if (cache == &owner && generation == now && file == path) return;
    cache = &owner;
    generation = now;
    file = path;
    time = {};
    counters.clear();
  }

  CSettingsCache::Entry& CounterOf(CSettingsCache& owner, std::u16string_view section) {
    for (Counter& known : counters)
      if (known.section == section) return known.entry;
    std::u16string name(section);
    const CSettingsCache::Entry entry = owner.IntEntry(file, name, kCountKey);
    if (counters.size() == kMaxSections) counters.pop_back();
    return counters.emplace_back(Counter{std::move(name), entry}).entry;
  }
};

KnownEntries& ThreadEntries() {
  thread_local KnownEntries entries;
  return entries;
}

// The number that follows the section's stored count, restarting the
// standard counters past the limit. A negative or overlarge count compares
// as unsigned, so it restarts too.
uint32_t NextNumber(CSettingsCache& cache, const CSettingsCache::Entry& counter,
                    const std::u16string& file) {
  const int32_t stored = cache.GetInt(counter);
  const uint32_t next = static_cast<uint32_t>(stored) + 1u;
  if (next <= kMaxSequenceNumber) return next;
  ResetCounters(cache, file);
  return 1;
}

// The decimal digits of `number` into `digits`; their count.
size_t Digits(uint32_t number, char (&digits)[10]) {
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
  (void)error;
  return static_cast<size_t>(end - digits);
}

// The file's numbering time stamp into `known.stamp`, taken now and stored
// when it has none.
void NumberingTime(CSettingsCache& cache, KnownEntries& known) {
  if (!known.time.value) known.time = cache.StringEntry(known.file, kTimeSection, kTimeKey, u"");
  cache.GetString(known.time, known.stamp);
  if (known.stamp.empty()) {
    known.stamp = NowMsString();
    cache.SetValue(known.time, known.stamp);
  }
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
  sequence_params::KnownEntries& known = sequence_params::ThreadEntries();
  known.Check(cache, GetWorkerSettingsFilePath(settingsFileNameProvider));
  const std::u16string_view section =
      sequence_params::IsAppGroupEvent(name) ? std::u16string_view(sequence_params::kAppGroupSection)
                                             : name ? std::u16string_view(*name) : std::u16string_view();
  const CSettingsCache::Entry counter = known.CounterOf(cache, section);
  char digits[10];
  size_t length = 0;
  // Once the time stamp's entry is known, the usual step (no restart, a
  // stamp there) reads the count, stores the next and reads the stamp
  // under one hold of the cache's lock; the others take it per value.
  const bool stepped = known.time.value && cache.WithValues(counter, known.time, [&](std::u16string& count,
                                                                                       const std::u16string& time) {
    const uint32_t next = static_cast<uint32_t>(platform::ParseLeadingInt(count)) + 1u;
    if (next > sequence_params::kMaxSequenceNumber || time.empty()) return false;
    length = sequence_params::Digits(next, digits);
    count.assign(digits, digits + length);
    known.stamp = time;
    return true;
  });
  if (!stepped) {
    const uint32_t number = sequence_params::NextNumber(cache, counter, known.file);
    length = sequence_params::Digits(number, digits);
    char16_t wide[10];
    std::copy(digits, digits + length, wide);
    cache.SetValue(counter, std::u16string_view(wide, length));
    sequence_params::NumberingTime(cache, known);
  }
  compose::Slot(eventParams, "zr_seqid").assign(digits, length);
  platform::Utf16ToUtf8(known.stamp, compose::Slot(eventParams, "zr_seqtime"));
}
