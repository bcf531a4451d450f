// The UI thread's cost of posting one "zr_clck" with full context records,
// beside the naive reference: a deep copy of the same task data into a new
// heap record. The worker is held in its report channel while the timed
// posts run, and drained between batches with the timer paused.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "bench_data.h"
#include "core/tallyhawk.h"
#include "host/fake_element.h"
#include "host/fake_iterable.h"
#include "host/fake_providers.h"
#include "platform/bstr.h"
#include "tallyhawk/tallyhawk.h"
#include "tracking/element_snapshot.h"
#include "worker_gate_channel.h"

namespace {

constexpr uint32_t kDrainLimitMs = 60000;
// Posts between two drains of the worker, so that the queue stays short.
constexpr int kPostsPerDrain = 64;

// The naive record: everything a post needs, each part copied by value.
struct DeepTask {
  IReportChannel* channel = nullptr;
  IStringProvider* settingsFileNameProvider = nullptr;
  IHostInfo* paramCallbackOwner = nullptr;
  CustomParams customParams;
  ParamCallbacks paramCallbacks;
  std::optional<std::u16string> eventName;
  ElementInfo info;
  ElementInfo clickPage;
  ElementInfo refPage;
  ElementInfo creationPage;
  ElementInfo creationElement;
  ElementInfo lastClickElement;
  bool delayed = false;
  uint32_t delayMs = 0;
  StateStrings state;
};

const char* const kPageId = "page_home_recommend_2";

// A host string for one call into the reporter, freed afterwards.
class HostString {
 public:
  explicit HostString(std::u16string_view text) : text_(platform::ToBstr(text)) {}
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;
  ~HostString() { SysFreeString(text_); }
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

fakehost::FakeIterable::Pairs ClickPairs() {
  return {{"zr_eid", "poster_card_home_recommend_17"},
          {"pgid", kPageId},
          {"pos", "17"},
          {"item_id", "vid_20240611_0017"},
          {"title", "热门推荐·夏日剧场 第17集"},
          {"source", "feed_algorithm_v3_ranked"},
          {"cid", "mzc002005kqx17"},
          {"zr_video_contentid", "mzc002005kqx17v0041"}};
}

fakehost::FakeIterable::Pairs TriggerPlayPairs() {
  fakehost::FakeIterable::Pairs pairs = ClickPairs();
  pairs.emplace_back("trigger_play", "1");
  pairs.emplace_back("eid", "poster_card_home_recommend_17");
  return pairs;
}

fakehost::FakeElement& AddPage(fakehost::FakeElement& window, int index, RECT rect) {
  const std::string n = std::to_string(index);
  return window.AddChild("Café crème recommend page " + n, rect)
      .WithPageId("page_home_recommend_" + n)
      .WithUniqueId("uid-7f3a9c2e-page-" + n + "-b41d")
      .WithParams("pgid=page_home_recommend_" + n + "&pos=" + n +
                  "&row=3&col=7&item_id=vid_20240611_" + n +
                  "&title=热门推荐·夏日剧场&source=feed_algorithm&cid=mzc00200" + n + "xk");
}

// The process's reporter with everything a busy client registers, a report
// channel, two pages entered and one click played, so that every context
// record is filled. Built once; its window is registered only for the scan.
struct PostingReporter {
  PostingReporter() {
    bench::UseBenchPlatform();
    reporter = static_cast<CTallyhawk*>(Ko_GetTallyhawk());
    reporter->SetReportChannel(&channel);
    reporter->SetParamCallbackOwner(&owner);
    for (const auto& [name, value] : bench::TenGlobalParams())
      reporter->SetCustomParam(HostString(name), HostString(value));
    for (const auto& [key, callback] : bench::FifteenCallbacks(owner))
      reporter->RegisterParamCallback(HostString(key), callback);
    reporter->SetUserId(HostString(u"user_8842193077_昵称"));
    for (const char16_t* id : {u"exp_1001", u"exp_1042", u"exp_2210", u"exp_3307"})
      reporter->AddExperimentId(HostString(id));
    reporter->SetBusinessId(HostString(u"business_vod_main_client"));
    for (const char16_t* name : {u"new_home_layout", u"autoplay_preview"})
      reporter->AddExperimentName(HostString(name));
    window = fakehost::FakeElement::Make("MainFrameWindow_Primary");
    window->WithRect(RECT{0, 0, 1920, 1080});
    AddPage(*window, 1, RECT{0, 0, 960, 1080});
    page = &AddPage(*window, 2, RECT{960, 0, 1920, 1080});
    Ko_GetReportWindowMgr()->AddWindow(window.get());
    reporter->RescanNow();
    Ko_GetReportWindowMgr()->RemoveWindow(window.get());
    fakehost::FakeIterable trigger(TriggerPlayPairs());
    reporter->ReportElementEvent(HostString(u"zr_clck"), &trigger);
    reporter->WaitForDelivery(kDrainLimitMs);
    clickInfo.elementId = u"poster_card_home_recommend_17";
    clickInfo.videoContentId = u"mzc002005kqx17v0041";
    for (const auto& [key, value] : ClickPairs())
      if (key != "zr_eid" && key != "zr_video_contentid") clickInfo.paramMap.emplace(key, value);
  }

  // Blocks the worker in the channel on one extra event.
  void HoldWorker() {
    channel.Close();
    reporter->PostEvent(name, clickInfo);
    channel.WaitHeld();
  }
  void ReleaseWorker() {
    channel.Open();
    reporter->WaitForDelivery(kDrainLimitMs);
  }

  // What a naive post would copy for the same click: the same
  // registrations, state strings and context records.
  DeepTask Prototype() {
    const ReportTask shared = bench::MakeTask(u"zr_clck", &channel, owner);
    DeepTask task;
    task.channel = shared.channel;
    task.paramCallbackOwner = shared.paramCallbackOwner;
    task.customParams = *shared.customParams;
    task.paramCallbacks = *shared.paramCallbacks;
    task.eventName = name;
    task.info = clickInfo;
    task.state = *shared.state;
    const ElementInfo pageInfo = MakeElementInfo(page);
    task.clickPage = pageInfo;
    task.refPage = pageInfo;
    task.creationPage = pageInfo;
    ElementInfo clicked;
    clicked.elementId = u"poster_card_home_recommend_17";
    for (const auto& [key, value] : TriggerPlayPairs())
      if (key != "zr_eid" && key != "zr_video_contentid") clicked.paramMap.emplace(key, value);
    task.creationElement = clicked;
    task.lastClickElement = clicked;
    return task;
  }

  CTallyhawk* reporter = nullptr;
  const std::optional<std::u16string> name{u"zr_clck"};
  ElementInfo clickInfo;
  bench::WorkerGateChannel channel;
  fakehost::FakeHostInfo owner;
  fakehost::ComPtr<fakehost::FakeElement> window;
  fakehost::FakeElement* page = nullptr;
};

PostingReporter& Reporter() {
  static PostingReporter& reporter = *new PostingReporter();
  return reporter;
}

void BM_PostEvent(benchmark::State& state) {
  PostingReporter& posting = Reporter();
  int posted = 0;
  for (auto _ : state) {
    if (posted % kPostsPerDrain == 0) {
      state.PauseTiming();
      posting.HoldWorker();
      state.ResumeTiming();
    }
    posting.reporter->PostEvent(posting.name, posting.clickInfo);
    if (++posted % kPostsPerDrain == 0) {
      state.PauseTiming();
      posting.ReleaseWorker();
      state.ResumeTiming();
    }
  }
  posting.ReleaseWorker();
}
BENCHMARK(BM_PostEvent);

void BM_PostEventDeepCopyFloor(benchmark::State& state) {
  const DeepTask prototype = Reporter().Prototype();
  for (auto _ : state) {
    auto task = std::make_unique<DeepTask>(prototype);
    benchmark::DoNotOptimize(task.get());
  }
}
BENCHMARK(BM_PostEventDeepCopyFloor);

}  // namespace
