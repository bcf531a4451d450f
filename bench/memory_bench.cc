// Resident size of a long run: one million events through the worker task
// (composition and delivery), with the process's resident size sampled
// after the first hundred thousand and at the end. A pipeline that keeps
// nothing per event ends where it stood after the warm-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>

#include "bench_data.h"
#include "core/report_task.h"
#include "host/fake_providers.h"
#include "walking_channel.h"

namespace {

constexpr int kWarmEvents = 100000;
constexpr int kTotalEvents = 1000000;

// Resident set size in MiB from /proc/self/statm (second field, in pages).
double ResidentMiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  long total = 0;
  long resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &total, &resident);
  std::fclose(statm);
  if (read != 2) return -1;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

void BM_PipelineMemory(benchmark::State& state) {
  bench::UseBenchPlatform();
  fakehost::FakeHostInfo owner;
  bench::WalkingChannel channel;
  const std::array<ReportTask, 3> prototypes = {
      bench::MakeTask(bench::ComposedEventName(0), &channel, owner),
      bench::MakeTask(bench::ComposedEventName(1), &channel, owner),
      bench::MakeTask(bench::ComposedEventName(2), &channel, owner)};
  double warm = 0;
  double end = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTotalEvents; ++i) {
      RunReportTask(std::make_unique<ReportTask>(prototypes[static_cast<size_t>(i % 3)]));
      if (i + 1 == kWarmEvents) warm = ResidentMiB();
    }
    end = ResidentMiB();
  }
  state.counters["rss_100k_MiB"] = warm;
  state.counters["rss_1M_MiB"] = end;
  state.counters["rss_growth_MiB"] = end - warm;
  state.counters["events"] = static_cast<double>(channel.Events());
}
BENCHMARK(BM_PipelineMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace
