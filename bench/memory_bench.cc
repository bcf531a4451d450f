// Resident size of a long run: one million events through the worker task
// (composition and delivery), with the process's resident size sampled
// after the first hundred thousand and at the end. A pipeline that keeps
// nothing per event ends where it stood after the warm-up. And the peak of
// a burst: a host posting 200 000 element events while the worker cannot
// take any, every one of them queued and then delivered.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench_data.h"
#include "core/report_task.h"
#include "fakehost/fake_providers.h"
#include "host_pairs.h"
#include "posting_reporter.h"
#include "tallyhawk/tallyhawk.h"
#include "walking_channel.h"

namespace {

constexpr int kWarmEvents = 100000;
constexpr int kTotalEvents = 1000000;
constexpr int kBurstEvents = 200000;
constexpr size_t kBurstPairs = 40;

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

// A "Vm..." line of /proc/self/status in MiB, or -1.
double StatusMiB(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double mib = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      mib = std::strtod(line + length + 1, nullptr) / 1024.0;
      break;
    }
  }
  std::fclose(status);
  return mib;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the current
// resident size, so earlier benchmarks in this process do not count.
void ResetPeakResident() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

void BM_BurstMemory(benchmark::State& state) {
  bench::PostingReporter& posting = bench::Reporter();
  bench::HostIterable pairs(bench::HostPairs(kBurstPairs, bench::kPostedPageId));
  const bench::HostString name(u"zr_clck");
  ITallyhawk* api = Ko_GetTallyhawk();
  double before = 0;
  double peak = 0;
  double queued = 0;
  for (auto _ : state) {
    before = ResidentMiB();
    ResetPeakResident();
    posting.HoldWorker();
    for (int i = 0; i < kBurstEvents; ++i) api->ReportElementEvent(name, &pairs);
    queued = ResidentMiB();
    posting.ReleaseWorker();
    peak = StatusMiB("VmHWM");
    // Hands the freed queue back, so that later benchmarks start lean.
    malloc_trim(0);
  }
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_queued_MiB"] = queued;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["bytes_per_queued_event"] = (queued - before) * 1024.0 * 1024.0 / kBurstEvents;
}
BENCHMARK(BM_BurstMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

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
