// The UI thread's cost of an event: PostEvent of a prepared "zr_clck", and
// ReportElementEvent through the public interface with a host's pairs. The
// worker is held in its report channel while the timed calls run and
// drained between batches with the timer paused, so only the calling
// thread is timed. Each sits beside its floor, measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench_data.h"
#include "host_pairs.h"
#include "posting_reporter.h"
#include "tallyhawk/tallyhawk.h"

namespace {

// Calls between two drains of the worker, so that the queue stays short.
constexpr int kPostsPerDrain = 64;

// Runs `post` once per iteration with the worker held, draining it every
// kPostsPerDrain calls outside the timing. The drain and the next hold
// share one pause, as the floor's drain takes one: each pause adds the
// timer's own clock reads to the time measured.
template <class Post>
void TimeWithWorkerHeld(benchmark::State& state, Post post) {
  bench::PostingReporter& posting = bench::Reporter();
  posting.HoldWorker();
  int posted = 0;
  for (auto _ : state) {
    post(posting);
    if (++posted % kPostsPerDrain == 0) {
      state.PauseTiming();
      posting.ReleaseWorker();
      posting.HoldWorker();
      state.ResumeTiming();
    }
  }
  posting.ReleaseWorker();
}

void BM_PostEvent(benchmark::State& state) {
  TimeWithWorkerHeld(state, [](bench::PostingReporter& posting) {
    posting.reporter->PostEvent(posting.name, posting.clickInfo);
  });
}
BENCHMARK(BM_PostEvent);

// A host's element event of range(0) pairs through ITallyhawk: reading the
// pairs, the page lookup of its "pgid", the context update and the post.
void BM_HostElementEvent(benchmark::State& state) {
  bench::HostIterable pairs(bench::HostPairs(static_cast<size_t>(state.range(0)), bench::kPostedPageId));
  const bench::HostString name(u"zr_clck");
  ITallyhawk* api = Ko_GetTallyhawk();
  TimeWithWorkerHeld(state, [&](bench::PostingReporter&) { api->ReportElementEvent(name, &pairs); });
  state.counters["pairs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HostElementEvent)->Arg(40);

// The least a post can do: one heap task holding the event's name and its
// own record, four shared snapshots referenced, the host's pairs (if any)
// read through their interface and copied once as bytes, and a locked push.
struct FloorTask {
  IReportChannel* channel = nullptr;
  IStringProvider* settingsFileNameProvider = nullptr;
  IHostInfo* paramCallbackOwner = nullptr;
  std::shared_ptr<const CustomParams> customParams;
  std::shared_ptr<const ParamCallbacks> paramCallbacks;
  std::shared_ptr<const ContextSnapshot> context;
  std::shared_ptr<const StateStrings> state;
  std::optional<std::u16string> eventName;
  ElementInfo info;
  std::string pairs;
};

// The bytes of every pair, "key\0value\0", gathered in a reused buffer and
// then copied once into a buffer of their exact size.
std::string CopyPairs(IIterable& host, std::string& scratch) {
  scratch.clear();
  IIterator* it = host.Begin();
  IIterator* end = host.End();
  for (; it->NotEqual(end); it->Next()) {
    scratch.append(it->Key()).push_back('\0');
    scratch.append(it->Value()).push_back('\0');
  }
  it->Release();
  end->Release();
  return scratch;
}

void BM_PostFloor(benchmark::State& state) {
  bench::PostingReporter& posting = bench::Reporter();
  const ReportTask shared = bench::MakeTask(u"zr_clck", &posting.channel, posting.owner);
  bench::HostIterable host(bench::HostPairs(static_cast<size_t>(state.range(0)), bench::kPostedPageId));
  ElementInfo info;
  if (state.range(0) > 0) {
    info.elementId = u"poster_card_home_recommend_17";
    info.videoContentId = u"mzc002005kqx17v0041";
  } else {
    info = posting.clickInfo;
  }
  std::mutex lock;
  std::vector<std::unique_ptr<FloorTask>> queue;
  queue.reserve(kPostsPerDrain);
  std::string scratch;
  for (auto _ : state) {
    auto task = std::make_unique<FloorTask>();
    task->channel = shared.channel;
    task->paramCallbackOwner = shared.paramCallbackOwner;
    task->customParams = shared.customParams;
    task->paramCallbacks = shared.paramCallbacks;
    task->context = shared.context;
    task->state = shared.state;
    task->eventName = posting.name;
    task->info = info;
    if (state.range(0) > 0) task->pairs = CopyPairs(host, scratch);
    {
      std::lock_guard<std::mutex> guard(lock);
      queue.push_back(std::move(task));
    }
    if (queue.size() == kPostsPerDrain) {
      state.PauseTiming();
      queue.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PostFloor)->Arg(0)->Arg(40);

}  // namespace
