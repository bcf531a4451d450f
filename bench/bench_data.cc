// The benchmark inputs. Texts are built from a role and a seed so that
// records differ the way a real page's records do, with Chinese and
// accented titles mixed in.
#include "host/settings_cache.h"
#include "bench_data.h"

#include <memory>

#include <array>
#include <string_view>

#include "env/settings_path.h"
#include "platform/testing/fake_system_info.h"
#include "platform/text.h"
#include "platform/system_info.h"

namespace bench {
namespace {

std::u16string Number(int value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// The seed goes into the page, position, item and cid values, while row and column stay fixed.
// Role "subject" with seed 7 gives "pgid=page_home_recommend_7&pos=7", later
// "source=subject_feed_algorithm". The Chinese title makes a conversion to UTF-8 handle characters
// of several bytes.
std::u16string ParamString(const std::u16string& role, int seed) {
  const std::u16string n = Number(seed);
  return u"pgid=page_home_recommend_" + n + u"&pos=" + n + u"&row=3&col=7" +
         u"&item_id=vid_20240611_" + n + u"&title=热门推荐·夏日剧场" +
         u"&source=" + role + u"_feed_algorithm&cid=mzc00200" + n + u"xk";
}

void FillTexts(ElementInfo& info, const std::u16string& role, int seed) {
  const std::u16string n = Number(seed);
  info.elementId = role + u"_poster_card_" + n;
  info.pageId = u"page_home_recommend_" + n;
  info.params = ParamString(role, seed);
  info.name = u"Café crème — " + role + u" tile " + n;
  info.windowName = u"MainFrameWindow_Primary";
  info.uniqueId = u"uid-7f3a9c2e-" + n + u"-b41d";
  info.videoContentId = u"mzc002005kqx" + n + u"v0041";
  info.startType = u"auto_continue_play";
  info.startReason = u"user_clicked_poster_" + n;
  info.contentType = u"long_video_episode";
  info.videoLength = u"2712000_milliseconds";
  info.videoIndex = u"episode_index_" + n;
  info.playDuration = u"1834500_milliseconds";
  info.endReason = u"user_switched_episode";
}

}  // namespace

// The same role and seed give the same record, so runs stay comparable. The parameter map is left
// empty here.
ElementInfo RichRecord(const std::u16string& role, int seed) {
  ElementInfo info;
  FillTexts(info, role, seed);
  info.pageStep = seed;
  info.clickPolicy = 2;
  info.exposurePolicy = 2;
  info.exposureEndPolicy = 1;
  return info;
}

ElementInfo RichRecordWithMap(const std::u16string& role, int seed) {
  // The text parameters stay in place beside the map, and both hold "pgid" and "title" with
  // different values, so a consumer of this record has to deal with repeated keys.
  ElementInfo info = RichRecord(role, seed);
  info.paramMap = {{"pgid", "page_player_detail_" + std::to_string(seed)},
                   {"vid", "vid_20240611_" + std::to_string(seed)},
                   {"title", "长安十二时辰 第" + std::to_string(seed) + "集"},
                   {"quality", "fhd_1080p_hdr_dolby"},
                   {"play_mode", "fullscreen_window_mode"}};
  return info;
}

CustomParams TenGlobalParams() {
  CustomParams params;
  const std::array<std::u16string_view, 10> names = {
      u"app_channel", u"install_source", u"client_build", u"login_type", u"vip_level",
      u"region_code", u"abtest_bucket", u"ui_theme", u"network_kind", u"user_nick"};
  for (size_t i = 0; i < names.size(); ++i) {
    std::u16string value = u"value_for_" + std::u16string(names[i]) + u"_" + Number(int(i));
    // Hits indexes 0, 3, 6 and 9, so four of the ten values are not plain ASCII.
    if (i % 3 == 0) value += u"_北京";
    params.emplace(names[i], std::move(value));
  }
  return params;
}

ParamCallbacks FifteenCallbacks(fakehost::FakeHostInfo& owner) {
  // The array takes its size from the fake host's getter count, so more names than getters do not
  // compile.
  static constexpr std::array<std::string_view, fakehost::FakeHostInfo::kGetterCount> getters = {
      "GetKp",      "GetKpOpenId", "GetHbOpenId", "GetMainLogin", "GetVUserId",
      "GetChannelId", "GetCallType", "GetCallFrom", "GetCallExtra", "GetColdStart",
      "GetPyxId",   "GetGuid",     "GetDevBrand", "GetDevModel",  "GetIsVip"};
  ParamCallbacks callbacks;
  for (size_t i = 0; i < getters.size(); ++i) {
    // Each name has to be one that GetterByName knows, since the result is dereferenced at once.
    const ParamCallback getter = *fakehost::FakeHostInfo::GetterByName(getters[i]);
    // Drops the leading "Get", so "GetGuid" is reported under the key "Guid".
    std::string key(getters[i].substr(3));
    std::string value = "host_value_" + key + "_" + std::to_string(1000 + i);
    if (i % 4 == 0) value += "_用户";
    // The value is stored in the owner and the map holds only the getter, so the owner has to
    // outlive every task that will call it.
    owner.Set(getter, "host_" + key, value);
    callbacks.emplace(platform::Utf8ToUtf16(key), getter);
  }
  return callbacks;
}

// The channel and the owner are held as plain pointers and must outlive the task; parameters,
// context and state are shared and immutable. Each call also sets the owner's values again.
ReportTask MakeTask(const std::u16string& eventName, IReportChannel* channel,
                    fakehost::FakeHostInfo& owner) {
  ReportTask task;
  task.channel = channel;
  task.paramCallbackOwner = &owner;
  task.settings = &CSettingsCache::GetInstance();
  task.customParams = std::make_shared<const CustomParams>(TenGlobalParams());
  task.paramCallbacks = std::make_shared<const ParamCallbacks>(FifteenCallbacks(owner));
  task.eventName = eventName;
  // Only the video end event takes the record with a parameter map, so its task covers that extra
  // work.
  ElementInfo info = eventName == u"zr_video_end" ? RichRecordWithMap(u"video", 7) : RichRecord(u"subject", 7);
  // A page event is about no element, so it carries no element id; the three page records of the
  // context are cleared below for the same reason.
  if (eventName == u"zr_pgin") info.elementId.clear();
  task.info = info;
  // Filled by position, so the order must match the members of ContextSnapshot. The differing
  // seeds keep the five records apart.
  ContextSnapshot context{RichRecord(u"click_page", 3), RichRecord(u"ref_page", 2),
                          RichRecord(u"creation_page", 1), RichRecord(u"creation_element", 11),
                          RichRecord(u"last_click_element", 12)};
  for (ElementInfo* page : {&context.clickPage, &context.refPage, &context.creationPage})
    page->elementId.clear();
  task.context = std::make_shared<const ContextSnapshot>(std::move(context));
  task.state = std::make_shared<const StateStrings>(
      StateStrings{u"user_8842193077_昵称", u"exp_1001,exp_1042,exp_2210,exp_3307",
                   u"business_vod_main_client", u"new_home_layout,autoplay_preview", u"1718090000123",
                   u"1718090456789", u"sess_5f2c8e1a9b7d4c3e"});
  return task;
}

// Accepts 0 to 2. Anything else throws from at(), including a negative index, which the cast turns
// into a huge one.
std::u16string ComposedEventName(int index) {
  static constexpr std::array<std::u16string_view, 3> names = {u"zr_clck", u"zr_pgin",
                                                               u"zr_video_end"};
  return std::u16string(names.at(static_cast<size_t>(index)));
}

namespace {

// A desktop on Wi-Fi whose executable carries a version, so every device
// value is found once and kept. Never destroyed: the reporter's worker may
// ask for system values until the process ends.
struct BenchPlatform {
  BenchPlatform() {
    systemInfo.fileVersions[GetModulePath(ModuleKind::Executable)] = {0x00050002, 0x00010007};
    platform::FakeWireless::Interface wlan;
    wlan.id = "wlan0";
    wlan.networks.push_back({u"Office-5G", "Office-5G", 1, true, platform::WirelessNetwork::kConnected});
    wlan.bssBySsid["Office-5G"] = {{{0x3c, 0x84, 0x6a, 0x12, 0x9f, 0x01}, 92}};
    systemInfo.wireless.interfaces.push_back(std::move(wlan));
    // Installed last, once the values are filled in. Only the address is passed, so this object
    // must stay where it is.
    platform::SetSystemInfo(&systemInfo);
  }
  platform::FakeSystemInfo systemInfo;
};

}  // namespace

// The static makes the first call install the platform and later calls do nothing.
void UseBenchPlatform() { [[maybe_unused]] static BenchPlatform& installed = *new BenchPlatform(); }

}  // namespace bench
