// The shared posting reporter: registrations, pages and a played click.
#include "posting_reporter.h"

#include "bench_data.h"
#include "fakehost/fake_iterable.h"
#include "platform/bstr.h"
#include "tallyhawk/tallyhawk.h"

namespace bench {
namespace {

// The "pgid" here must equal the id AddPage gives the second page, or the event would name a page
// the window does not have. The two id pairs, "zr_eid" and "zr_video_contentid", are left out
// again when clickInfo is packed.
fakehost::FakeIterable::Pairs ClickPairs() {
  return {{"zr_eid", "poster_card_home_recommend_17"},
          {"pgid", kPostedPageId},
          {"pos", "17"},
          {"item_id", "vid_20240611_0017"},
          {"title", "热门推荐·夏日剧场 第17集"},
          {"source", "feed_algorithm_v3_ranked"},
          {"cid", "mzc002005kqx17"},
          {"zr_video_contentid", "mzc002005kqx17v0041"}};
}

// Extends ClickPairs from eight pairs to ten, so the set-up event and the later posted clicks
// describe the same element on the same page.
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

}  // namespace

HostString::HostString(std::u16string_view text) : text_(platform::ToBstr(text)) {}

HostString::~HostString() { SysFreeString(text_); }

PostingReporter::PostingReporter() {
  UseBenchPlatform();
  reporter = static_cast<CTallyhawk*>(Ko_GetTallyhawk());
  // The reporter gets the addresses of two members, so this object must stay in place for as long
  // as the reporter may use them.
  reporter->SetReportChannel(&channel);
  reporter->SetParamCallbackOwner(&owner);
  for (const auto& [name, value] : TenGlobalParams())
    reporter->SetCustomParam(HostString(name), HostString(value));
  for (const auto& [key, callback] : FifteenCallbacks(owner))
    reporter->RegisterParamCallback(HostString(key), callback);
  reporter->SetUserId(HostString(u"user_8842193077_昵称"));
  for (const char16_t* id : {u"exp_1001", u"exp_1042", u"exp_2210", u"exp_3307"})
    reporter->AddExperimentId(HostString(id));
  reporter->SetBusinessId(HostString(u"business_vod_main_client"));
  for (const char16_t* experiment : {u"new_home_layout", u"autoplay_preview"})
    reporter->AddExperimentName(HostString(experiment));
  window = fakehost::FakeElement::Make("MainFrameWindow_Primary");
  window->WithRect(RECT{0, 0, 1920, 1080});
  AddPage(*window, 1, RECT{0, 0, 960, 1080});
  // Index 2 yields "page_home_recommend_2", which is kPostedPageId. The two pages split the window
  // at x = 960 and do not overlap.
  page = &AddPage(*window, 2, RECT{960, 0, 1920, 1080});
  Ko_GetReportWindowMgr()->AddWindow(window.get());
  reporter->RescanNow();
  // The window manager is shared by the whole process, so the window is registered for this one
  // scan only and later scans do not walk it.
  Ko_GetReportWindowMgr()->RemoveWindow(window.get());
  fakehost::FakeIterable trigger(TriggerPlayPairs());
  reporter->ReportElementEvent(HostString(u"zr_clck"), &trigger);
  reporter->WaitForDelivery(kDrainLimitMs);
  clickInfo.elementId = u"poster_card_home_recommend_17";
  clickInfo.videoContentId = u"mzc002005kqx17v0041";
  PackedPairs::Builder pairs;
  // The two ids already sit in their own fields of clickInfo, so six of the eight pairs are
  // packed.
  for (const auto& [key, value] : ClickPairs())
    if (key != "zr_eid" && key != "zr_video_contentid") pairs.Add(key, value);
  clickInfo.paramMap = pairs.Pack();
}

// The gate closes before the post, so the worker cannot slip through with this event. An idle
// worker needs the event to reach the channel at all. Each hold therefore adds one delivery: 64
// timed posts drain as 65.
void PostingReporter::HoldWorker() {
  channel.Close();
  reporter->PostEvent(name, clickInfo);
  channel.WaitHeld();
}

// The gate must open first, since a held worker delivers nothing and the wait would run to its
// limit.
void PostingReporter::ReleaseWorker() {
  channel.Open();
  reporter->WaitForDelivery(kDrainLimitMs);
}

PostingReporter& Reporter() {
  static PostingReporter& reporter = *new PostingReporter();
  return reporter;
}

}  // namespace bench
