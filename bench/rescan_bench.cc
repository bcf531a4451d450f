// Scans of one window of tile lists on the UI thread: the first scan, where
// every page is entered and every element exposed, and the steady scan,
// where nothing changed. Posted events are discarded so that only the
// scan itself is measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "bench_data.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/host_providers.h"
#include "tracking/page_tracker.h"
#include "ui_tree.h"

namespace {

class CountingPoster final : public EventPoster {
 public:
  void PostEvent(const std::optional<std::u16string>&, const ElementInfo&) override { ++posted; }
  size_t posted = 0;
};

class IdleTimer final : public RescanTimer {
 public:
  uintptr_t Start() override { return 0; }
  void Stop(uintptr_t) override {}
};

// A reporter's tracking half, as CTallyhawk wires it, around a poster that
// discards.
struct Tracker {
  CountingPoster poster;
  IdleTimer timer;
  HostProviders providers;
  AppLifecycle lifecycle{poster, providers, [] {}};
  PageTracker tracker{poster, timer, lifecycle};
};

// The window registered for the length of one benchmark run.
class RegisteredFor {
 public:
  explicit RegisteredFor(bench::TileWindow& window) : window_(window) { window_.Register(); }
  RegisteredFor(const RegisteredFor&) = delete;
  RegisteredFor& operator=(const RegisteredFor&) = delete;
  ~RegisteredFor() { window_.Unregister(); }

 private:
  bench::TileWindow& window_;
};

void SetTreeCounters(benchmark::State& state, const bench::TileWindow& window) {
  state.counters["objects"] = static_cast<double>(window.objects());
  state.counters["pages"] = static_cast<double>(window.pages());
  state.counters["elements"] = static_cast<double>(window.elements());
}

void BM_Rescan(benchmark::State& state) {
  bench::UseBenchPlatform();
  bench::TileWindow window(static_cast<size_t>(state.range(0)));
  const RegisteredFor registered(window);
  std::unique_ptr<Tracker> fresh;
  size_t posted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh.reset();
    fresh = std::make_unique<Tracker>();
    state.ResumeTiming();
    fresh->tracker.Rescan();
    posted = fresh->poster.posted;
  }
  SetTreeCounters(state, window);
  state.counters["events_per_scan"] = static_cast<double>(posted);
}
BENCHMARK(BM_Rescan)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A window with a tracker that has scanned it once. Kept across the runs of
// one size (the library calls a benchmark several times to settle its
// iteration count, then once per repetition), so the first scan is paid
// once per size, not once per run.
struct ScannedWindow {
  explicit ScannedWindow(size_t objects) : requested(objects), window(objects) {
    const RegisteredFor registered(window);
    scanned.tracker.Rescan();
  }
  size_t requested;
  bench::TileWindow window;
  Tracker scanned;
};

ScannedWindow& ScannedWindowOf(size_t objects) {
  static std::unique_ptr<ScannedWindow> current;
  if (!current || current->requested != objects) {
    current.reset();
    current = std::make_unique<ScannedWindow>(objects);
  }
  return *current;
}

void BM_RescanSteady(benchmark::State& state) {
  bench::UseBenchPlatform();
  ScannedWindow& steady = ScannedWindowOf(static_cast<size_t>(state.range(0)));
  const RegisteredFor registered(steady.window);
  const size_t before = steady.scanned.poster.posted;
  for (auto _ : state) steady.scanned.tracker.Rescan();
  SetTreeCounters(state, steady.window);
  state.counters["events_after_first"] =
      static_cast<double>(steady.scanned.poster.posted - before);
}
BENCHMARK(BM_RescanSteady)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
