// Step 5 of composition alone: one sequence number and the numbering time
// stamp through the settings cache once it holds the values (the settings
// path empty, so nothing touches a file).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "host/settings_cache.h"
#include "bench_data.h"
#include "compose/event_composer.h"

namespace {

void BM_SettingsCounter(benchmark::State& state) {
  bench::UseBenchPlatform();
  const std::optional<std::u16string> name = u"zr_clck";
  EventComposer composer;
  CSettingsCache& settings = CSettingsCache::GetInstance();
  composer.AddSequenceParams(settings, name);
  for (auto _ : state) {
    composer.AddSequenceParams(settings, name);
    benchmark::DoNotOptimize(composer.eventParams);
  }
}
BENCHMARK(BM_SettingsCounter);

}  // namespace
