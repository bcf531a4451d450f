// Scans of one window of tile lists on the UI thread: the first scan, where
// every page is entered and every element exposed, the steady scan, where
// nothing changed, and the floor under both: the host getters a steady
// scan calls, each object reached through the host's answers as any walk
// of the tree must reach it, and nothing else. Posted events are discarded
// so that only the scan itself is measured.
//
// The goals are measured on the cheap substitute host (PlainElement), whose
// getters cost what a real host's plain virtual getters cost; the same
// scans on the counting host of the tests (FakeElement, a process-wide lock
// per getter) are reported beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "alloc_counter.h"
#include "tallyhawk/tallyhawk.h"
#include "bench_data.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/host_providers.h"
#include "tracking/page_tracker.h"
#include "ui_tree.h"

namespace {

using fakehost::HostCall;
using fakehost::HostCallCounts;
using fakehost::kHostCallKinds;
using fakehost::PlainElement;

class CountingPoster final : public EventPoster {
 public:
  void PostEvent(const std::optional<std::u16string>&, const ElementView&) override { ++posted; }
  size_t posted = 0;
};

class IdleTimer final : public RescanTimer {
 public:
  uintptr_t StartRescanTimer() override { return 0; }
  void StopRescanTimer(uintptr_t) override {}
};

// A reporter's tracking half, as CTallyhawk wires it, around a poster that
// discards.
struct Tracker {
  CountingPoster poster;
  IdleTimer timer;
  HostProviders providers;
  tracking::ProcessState process;
  AppLifecycle lifecycle{poster, providers, process, [] {}};
  PageTracker tracker{poster, timer, lifecycle, *Ko_GetReportWindowMgr(), process};
};

// The window registered for the length of one benchmark run.
template <typename Window>
class RegisteredFor {
 public:
  explicit RegisteredFor(Window& window) : window_(window) { window_.Register(); }
  RegisteredFor(const RegisteredFor&) = delete;
  RegisteredFor& operator=(const RegisteredFor&) = delete;
  ~RegisteredFor() { window_.Unregister(); }

 private:
  Window& window_;
};

template <typename Window>
void SetTreeCounters(benchmark::State& state, const Window& window) {
  state.counters["objects"] = static_cast<double>(window.objects());
  state.counters["pages"] = static_cast<double>(window.pages());
  state.counters["elements"] = static_cast<double>(window.elements());
}

// Host calls counted on the cheap host since the last reset.
void ResetCalls(const bench::PlainTileWindow& window) {
  for (PlainElement* element : window.all()) element->ResetCalls();
}

uint64_t TotalCalls(const bench::PlainTileWindow& window) {
  uint64_t total = 0;
  for (const PlainElement* element : window.all())
    for (uint32_t calls : element->Calls()) total += calls;
  return total;
}

// Runs `scan` once more outside the timing and reports the host calls and
// the C++ allocations it made.
template <typename Scan>
void SetCallCounters(benchmark::State& state, const bench::PlainTileWindow& window, Scan scan) {
  ResetCalls(window);
  const uint64_t allocationsBefore = bench::AllocationCount();
  scan();
  state.counters["allocs_per_scan"] =
      static_cast<double>(bench::AllocationCount() - allocationsBefore);
  state.counters["host_calls"] = static_cast<double>(TotalCalls(window));
  state.counters["host_calls_per_object"] =
      static_cast<double>(TotalCalls(window)) / static_cast<double>(window.objects());
}

size_t FirstScan(benchmark::State& state) {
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
  return posted;
}

// A window with a tracker that has scanned it once. Kept for the whole
// process, one per size (the library calls a benchmark several times to
// settle its iteration count, then once per repetition, interleaved with the
// other sizes), so the first scan is paid once per size, and the floors and
// every scan of one size walk the same host objects at the same addresses.
template <typename Window>
struct ScannedWindow {
  explicit ScannedWindow(size_t objects) : window(objects) {
    const RegisteredFor<Window> registered(window);
    scanned.tracker.Rescan();
  }
  Window window;
  Tracker scanned;
};

template <typename Window>
ScannedWindow<Window>& ScannedWindowOf(size_t objects) {
  static auto* windows = new std::map<size_t, std::unique_ptr<ScannedWindow<Window>>>;
  std::unique_ptr<ScannedWindow<Window>>& kept = (*windows)[objects];
  if (!kept) kept = std::make_unique<ScannedWindow<Window>>(objects);
  return *kept;
}

template <typename Window>
void RunFirstScan(benchmark::State& state) {
  bench::UseBenchPlatform();
  Window& window = ScannedWindowOf<Window>(static_cast<size_t>(state.range(0))).window;
  const RegisteredFor<Window> registered(window);
  const size_t posted = FirstScan(state);
  SetTreeCounters(state, window);
  state.counters["events_per_scan"] = static_cast<double>(posted);
  if constexpr (std::is_same_v<Window, bench::PlainTileWindow>) {
    SetCallCounters(state, window, [] {
      Tracker fresh;
      fresh.tracker.Rescan();
    });
  }
}

template <typename Window>
void RunSteadyScan(benchmark::State& state) {
  bench::UseBenchPlatform();
  ScannedWindow<Window>& steady = ScannedWindowOf<Window>(static_cast<size_t>(state.range(0)));
  const RegisteredFor<Window> registered(steady.window);
  const size_t before = steady.scanned.poster.posted;
  for (auto _ : state) steady.scanned.tracker.Rescan();
  SetTreeCounters(state, steady.window);
  state.counters["events_after_first"] =
      static_cast<double>(steady.scanned.poster.posted - before);
  if constexpr (std::is_same_v<Window, bench::PlainTileWindow>)
    SetCallCounters(state, steady.window, [&steady] { steady.scanned.tracker.Rescan(); });
}

// The steady scan as a host asks for it: RescanNow of the process's
// reporter, over the window registered with the process's manager. The
// reporter scanned the window once before the timing, and the worker has
// delivered what that scan posted.
void BM_RescanNowSteady(benchmark::State& state) {
  bench::UseBenchPlatform();
  bench::PlainTileWindow window(static_cast<size_t>(state.range(0)));
  const RegisteredFor<bench::PlainTileWindow> registered(window);
  ITallyhawk* reporter = Ko_GetTallyhawk();
  reporter->RescanNow();
  reporter->WaitForDelivery(60000);
  for (auto _ : state) reporter->RescanNow();
  SetTreeCounters(state, window);
  // Leaves the reporter with an empty set, so the next size starts afresh.
  window.Unregister();
  reporter->RescanNow();
  reporter->WaitForDelivery(60000);
}
BENCHMARK(BM_RescanNowSteady)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Rescan(benchmark::State& state) { RunFirstScan<bench::PlainTileWindow>(state); }
BENCHMARK(BM_Rescan)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RescanSteady(benchmark::State& state) { RunSteadyScan<bench::PlainTileWindow>(state); }
BENCHMARK(BM_RescanSteady)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RescanLockedHost(benchmark::State& state) {
  RunFirstScan<bench::LockedTileWindow>(state);
}
BENCHMARK(BM_RescanLockedHost)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RescanSteadyLockedHost(benchmark::State& state) {
  RunSteadyScan<bench::LockedTileWindow>(state);
}
BENCHMARK(BM_RescanSteadyLockedHost)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A hostile shape: one window whose children are `range(0)` elements side
// by side, none covering another. Every element's cover test looks at the
// siblings after it.
void BM_RescanSteadyWide(benchmark::State& state) {
  bench::UseBenchPlatform();
  fakehost::ComPtr<PlainElement> window = PlainElement::Make("wide");
  const auto width = static_cast<LONG>(state.range(0));
  window->WithRect({0, 0, width, 10});
  std::vector<PlainElement*> elements;
  for (LONG n = 0; n < width; ++n) {
    std::string id = "e";
    id += std::to_string(n);
    elements.push_back(&window->AddChild("e", {n, 0, n + 1, 10}).WithElementId(id));
  }
  Ko_GetReportWindowMgr()->AddWindow(window.get());
  {
    Tracker scanned;
    scanned.tracker.Rescan();
    for (auto _ : state) scanned.tracker.Rescan();
    for (PlainElement* element : elements) element->ResetCalls();
    scanned.tracker.Rescan();
    uint64_t calls = 0;
    for (const PlainElement* element : elements)
      for (uint32_t count : element->Calls()) calls += count;
    state.counters["host_calls_per_object"] = static_cast<double>(calls) / static_cast<double>(width);
  }
  Ko_GetReportWindowMgr()->RemoveWindow(window.get());
}
BENCHMARK(BM_RescanSteadyWide)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The calls of each kind a steady scan made on one object, made again and
// nothing else but what the host's answers oblige (a BSTR freed, a returned
// reference released).
struct FloorStep {
  IHostElement* element;
  HostCallCounts calls;
};

void Repeat(uint32_t times, IHostElement* element,
            HRESULT (STDMETHODCALLTYPE IHostElement::*getter)(BSTR*)) {
  for (; times > 0; --times) {
    BSTR text = nullptr;
    (element->*getter)(&text);
    SysFreeString(text);
  }
}

void Repeat(uint32_t times, IHostElement* element,
            HRESULT (STDMETHODCALLTYPE IHostElement::*getter)(LONG*)) {
  for (; times > 0; --times) {
    LONG value = 0;
    (element->*getter)(&value);
    benchmark::DoNotOptimize(value);
  }
}

void Repeat(uint32_t times, IHostElement* element,
            HRESULT (STDMETHODCALLTYPE IHostElement::*getter)(IHostElement**)) {
  for (; times > 0; --times) {
    IHostElement* found = nullptr;
    (element->*getter)(&found);
    if (found) found->Release();
  }
}

// Makes the call of one kind `times` times on `e`.
void Call(IHostElement* e, HostCall call, uint32_t times) {
  switch (call) {
    case HostCall::kQueryInterface:
      for (; times > 0; --times) {
        void* unknown = nullptr;
        e->QueryInterface(IID_IUnknown, &unknown);
        if (unknown) static_cast<IUnknown*>(unknown)->Release();
      }
      return;
    case HostCall::kGetRect:
      for (; times > 0; --times) {
        RECT rect{0, 0, 0, 0};
        e->GetRect(&rect);
        benchmark::DoNotOptimize(rect);
      }
      return;
    case HostCall::kGetName: return Repeat(times, e, &IHostElement::GetName);
    case HostCall::kGetPageId: return Repeat(times, e, &IHostElement::GetPageId);
    case HostCall::kGetParams: return Repeat(times, e, &IHostElement::GetParams);
    case HostCall::kGetUniqueId: return Repeat(times, e, &IHostElement::GetUniqueId);
    case HostCall::kGetElementId: return Repeat(times, e, &IHostElement::GetElementId);
    case HostCall::kGetHidden: return Repeat(times, e, &IHostElement::GetHidden);
    case HostCall::kGetVisible: return Repeat(times, e, &IHostElement::GetVisible);
    case HostCall::kGetWindowId: return Repeat(times, e, &IHostElement::GetWindowId);
    case HostCall::kGetStackOrder: return Repeat(times, e, &IHostElement::GetStackOrder);
    case HostCall::kGetPageStep: return Repeat(times, e, &IHostElement::GetPageStep);
    case HostCall::kGetClickPolicy: return Repeat(times, e, &IHostElement::GetClickPolicy);
    case HostCall::kGetExposurePolicy: return Repeat(times, e, &IHostElement::GetExposurePolicy);
    case HostCall::kGetExposureEndPolicy:
      return Repeat(times, e, &IHostElement::GetExposureEndPolicy);
    case HostCall::kGetCreatesPage: return Repeat(times, e, &IHostElement::GetCreatesPage);
    case HostCall::kGetSkipAsCreator: return Repeat(times, e, &IHostElement::GetSkipAsCreator);
    case HostCall::kGetFirstChild: return Repeat(times, e, &IHostElement::GetFirstChild);
    case HostCall::kGetNextSibling: return Repeat(times, e, &IHostElement::GetNextSibling);
  }
}

// The same calls on objects whose addresses the loop knows in advance, in
// host order: no call waits for the answer that finds its object. A
// comparison beside the floor, not the floor: a walk of the host's tree
// cannot know where an object is before the host answers.
[[gnu::noinline]] void CallAtKnownAddresses(const std::vector<FloorStep>& steps) {
  for (const FloorStep& step : steps)
    for (size_t kind = 0; kind < kHostCallKinds; ++kind)
      if (const uint32_t times = step.calls[kind]) Call(step.element, static_cast<HostCall>(kind), times);
}

// Registering and removing the window are not part of the scan, so the
// counts are taken inside the registration and cleared after it.
std::vector<FloorStep> StepsOfOneSteadyScan(ScannedWindow<bench::PlainTileWindow>& steady) {
  std::vector<FloorStep> steps;
  {
    const RegisteredFor<bench::PlainTileWindow> registered(steady.window);
    ResetCalls(steady.window);
    steady.scanned.tracker.Rescan();
    for (PlainElement* element : steady.window.all()) steps.push_back({element, element->Calls()});
  }
  ResetCalls(steady.window);
  return steps;
}

// The same calls replayed one by one in the order the scan made them: what
// the host's side of a scan costs when its objects are visited as the
// walk visits them (a comparison beside the floor, not the floor).
void Replay(const std::vector<PlainElement::CallRecord>& calls) {
  for (const auto& [element, call] : calls) Call(element, call, 1);
}

// Every host call of one steady scan, in the order the scan made it.
std::vector<PlainElement::CallRecord> CallsOfOneSteadyScan(
    ScannedWindow<bench::PlainTileWindow>& steady) {
  std::vector<PlainElement::CallRecord> calls;
  const RegisteredFor<bench::PlainTileWindow> registered(steady.window);
  PlainElement::RecordCallsInto(&calls);
  steady.scanned.tracker.Rescan();
  PlainElement::RecordCallsInto(nullptr);
  return calls;
}

void BM_HostCallsInScanOrder(benchmark::State& state) {
  bench::UseBenchPlatform();
  auto& steady = ScannedWindowOf<bench::PlainTileWindow>(static_cast<size_t>(state.range(0)));
  const std::vector<PlainElement::CallRecord> calls = CallsOfOneSteadyScan(steady);
  for (auto _ : state) Replay(calls);
  SetTreeCounters(state, steady.window);
  state.counters["host_calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_HostCallsInScanOrder)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same calls again, but each object's calls made together, the objects
// taken either in the order the scan first reached them (range(1) == 0) or
// in host order (range(1) == 1). Between the two, only the order in which
// the objects are visited differs: a comparison beside the floor that
// separates the cost of the scan's visiting order from that of making an
// object's calls in several visits.
void BM_HostCallsObjectByObject(benchmark::State& state) {
  bench::UseBenchPlatform();
  auto& steady = ScannedWindowOf<bench::PlainTileWindow>(static_cast<size_t>(state.range(0)));
  std::vector<PlainElement::CallRecord> calls = CallsOfOneSteadyScan(steady);
  std::unordered_map<const PlainElement*, size_t> rank;
  if (state.range(1) == 0) {
    for (const auto& [element, call] : calls) rank.emplace(element, rank.size());
  } else {
    for (const PlainElement* element : steady.window.all()) rank.emplace(element, rank.size());
  }
  std::stable_sort(calls.begin(), calls.end(),
                   [&rank](const PlainElement::CallRecord& a, const PlainElement::CallRecord& b) {
                     return rank.at(a.element) < rank.at(b.element);
                   });
  for (auto _ : state) Replay(calls);
  SetTreeCounters(state, steady.window);
  state.counters["host_calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_HostCallsObjectByObject)
    ->ArgNames({"objects", "host_order"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

// The floor: the tree walked from the window down, each object found
// through its parent's GetFirstChild or its previous sibling's
// GetNextSibling, in pre-order, and all of an object's calls made when it
// is met. The first GetFirstChild and the first GetNextSibling of an
// object are the ones that lead on. `countsOf(element)` gives the calls to
// make on the object met next, or null to stop.
template <typename CountsOf>
class LinkedWalk {
 public:
  explicit LinkedWalk(CountsOf countsOf) : countsOf_(countsOf) {}

  void From(IHostElement* top) {
    top->AddRef();
    Chain(top);
  }

 private:
  // Visits `first` and each later sibling the walk is led to, each with its
  // subtree; takes over the reference to `first`.
  void Chain(IHostElement* first) {
    for (IHostElement* element = first; element != nullptr;) {
      const HostCallCounts* calls = countsOf_(element);
      IHostElement* child = nullptr;
      IHostElement* sibling = nullptr;
      if (calls) Visit(element, *calls, child, sibling);
      element->Release();
      if (child) Chain(child);
      element = sibling;
    }
  }

  static void Visit(IHostElement* e, const HostCallCounts& calls, IHostElement*& child,
                    IHostElement*& sibling) {
    for (size_t kind = 0; kind < kHostCallKinds; ++kind) {
      uint32_t times = calls[kind];
      if (times == 0) continue;
      const auto call = static_cast<HostCall>(kind);
      if (call == HostCall::kGetFirstChild) {
        e->GetFirstChild(&child);
        --times;
      } else if (call == HostCall::kGetNextSibling) {
        e->GetNextSibling(&sibling);
        --times;
      }
      Call(e, call, times);
    }
  }

  CountsOf countsOf_;
};

// The linked walk over the calls of `steps`, kept in the order it meets the
// objects so that the timed walk reads them in sequence. Empty when the
// walk does not meet every object the scan called exactly once.
std::vector<HostCallCounts> CountsInLinkedOrder(IHostElement* top,
                                                const std::vector<FloorStep>& steps) {
  std::unordered_map<const IHostElement*, const HostCallCounts*> byElement;
  size_t called = 0;
  for (const FloorStep& step : steps) {
    byElement.emplace(step.element, &step.calls);
    for (uint32_t count : step.calls)
      if (count > 0) {
        ++called;
        break;
      }
  }
  std::vector<HostCallCounts> order;
  std::unordered_map<const IHostElement*, size_t> met;
  auto countsOf = [&](IHostElement* element) -> const HostCallCounts* {
    if (++met[element] > 1) return nullptr;
    const HostCallCounts* calls = byElement.at(element);
    order.push_back(*calls);
    return calls;
  };
  LinkedWalk<decltype(countsOf)>(countsOf).From(top);
  if (order.size() != called || met.size() != called) order.clear();
  return order;
}

[[gnu::noinline]] void WalkLinked(IHostElement* top, const std::vector<HostCallCounts>& order) {
  size_t next = 0;
  auto countsOf = [&](IHostElement*) -> const HostCallCounts* {
    return next < order.size() ? &order[next++] : nullptr;
  };
  LinkedWalk<decltype(countsOf)>(countsOf).From(top);
}

// The walk's counts in the order it meets the objects, checked to make
// exactly the steady scan's calls; empty (and the benchmark skipped) when
// they differ.
std::vector<HostCallCounts> CheckedWalkOrder(benchmark::State& state,
                                             const bench::PlainTileWindow& window,
                                             const std::vector<FloorStep>& steps) {
  IHostElement* top = window.all().front();
  std::vector<HostCallCounts> order = CountsInLinkedOrder(top, steps);
  ResetCalls(window);
  WalkLinked(top, order);
  for (const FloorStep& step : steps) {
    if (order.empty() || static_cast<const PlainElement*>(step.element)->Calls() != step.calls) {
      state.SkipWithError("the floor's host calls differ from the steady scan's");
      return {};
    }
  }
  ResetCalls(window);
  return order;
}

// The floor of one window: the steady scan's calls, and the walk over them
// in the order it meets the objects (empty when the check failed).
struct WalkedFloor {
  std::vector<FloorStep> steps;
  std::vector<HostCallCounts> order;
  IHostElement* top;
};

WalkedFloor FloorOf(benchmark::State& state, ScannedWindow<bench::PlainTileWindow>& steady) {
  WalkedFloor floor{StepsOfOneSteadyScan(steady), {}, steady.window.all().front()};
  floor.order = CheckedWalkOrder(state, steady.window, floor.steps);
  return floor;
}

void BM_HostWalkFloor(benchmark::State& state) {
  bench::UseBenchPlatform();
  auto& steady = ScannedWindowOf<bench::PlainTileWindow>(static_cast<size_t>(state.range(0)));
  const WalkedFloor floor = FloorOf(state, steady);
  if (floor.order.empty()) return;
  uint64_t calls = 0;
  for (const FloorStep& step : floor.steps)
    for (uint32_t count : step.calls) calls += count;
  for (auto _ : state) WalkLinked(floor.top, floor.order);
  SetTreeCounters(state, steady.window);
  state.counters["host_calls"] = static_cast<double>(calls);
  state.counters["host_calls_per_object"] =
      static_cast<double>(calls) / static_cast<double>(steady.window.objects());
}
BENCHMARK(BM_HostWalkFloor)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_HostCallsAtKnownAddresses(benchmark::State& state) {
  bench::UseBenchPlatform();
  auto& steady = ScannedWindowOf<bench::PlainTileWindow>(static_cast<size_t>(state.range(0)));
  const std::vector<FloorStep> steps = StepsOfOneSteadyScan(steady);
  CallAtKnownAddresses(steps);
  for (const FloorStep& step : steps) {
    if (static_cast<const PlainElement*>(step.element)->Calls() != step.calls) {
      state.SkipWithError("the loop's host calls differ from the steady scan's");
      return;
    }
  }
  for (auto _ : state) CallAtKnownAddresses(steps);
  SetTreeCounters(state, steady.window);
}
BENCHMARK(BM_HostCallsAtKnownAddresses)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// The two scan goals measured scan by scan: rounds of a steady scan, a
// first scan (a fresh tracker, made and destroyed outside the timing), the
// floor and the calls at known addresses, one after another, each timed on
// its own, and the medians' ratios reported. Each steady scan, floor walk
// and loop is timed right after an untimed one, so that each meets the
// caches as back-to-back runs do. On a machine whose speed changes from one
// second to the next, this keeps the measurements within milliseconds of
// each other.
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Work>
double SecondsOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScanGoalsInterleaved(benchmark::State& state) {
  constexpr int kRounds = 100;
  bench::UseBenchPlatform();
  auto& steady = ScannedWindowOf<bench::PlainTileWindow>(static_cast<size_t>(state.range(0)));
  const WalkedFloor walked = FloorOf(state, steady);
  if (walked.order.empty()) return;
  const std::vector<FloorStep>& steps = walked.steps;
  const std::vector<HostCallCounts>& order = walked.order;
  IHostElement* top = walked.top;
  const RegisteredFor<bench::PlainTileWindow> registered(steady.window);
  std::vector<double> steadyTimes, firstTimes, floorTimes, knownTimes;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      steady.scanned.tracker.Rescan();
      steadyTimes.push_back(SecondsOf([&steady] { steady.scanned.tracker.Rescan(); }));
      auto fresh = std::make_unique<Tracker>();
      firstTimes.push_back(SecondsOf([&fresh] { fresh->tracker.Rescan(); }));
      fresh.reset();
      WalkLinked(top, order);
      floorTimes.push_back(SecondsOf([top, &order] { WalkLinked(top, order); }));
      CallAtKnownAddresses(steps);
      knownTimes.push_back(SecondsOf([&steps] { CallAtKnownAddresses(steps); }));
    }
  }
  const double floor = MedianOf(floorTimes);
  const double known = MedianOf(knownTimes);
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["known_ms"] = known * 1e3;
  state.counters["steady_ms"] = MedianOf(steadyTimes) * 1e3;
  state.counters["first_ms"] = MedianOf(firstTimes) * 1e3;
  state.counters["steady_ratio"] = MedianOf(steadyTimes) / floor;
  state.counters["first_ratio"] = MedianOf(firstTimes) / floor;
  state.counters["steady_known_ratio"] = MedianOf(steadyTimes) / known;
  state.counters["first_known_ratio"] = MedianOf(firstTimes) / known;
}
BENCHMARK(BM_ScanGoalsInterleaved)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
