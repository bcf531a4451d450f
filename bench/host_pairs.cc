// The forty pairs of a poster click that starts playback, as a video
// client reports it: ids of 10 to 32 bytes, small numbers and flags, one
// Chinese title, two request ids.
#include "host_pairs.h"

#include <array>
#include <cstring>
#include <string_view>

namespace bench {

// Two fixed pairs come first, then kRest in order, as often as `count` needs.
Pairs HostPairs(size_t count, const std::string& pageId) {
  // 38 entries and the two fixed pairs make the 40 distinct ones. If an entry is removed, the
  // array size must shrink too, or an empty pair fills the gap.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kRest = {{
      {"pos", "17"},
      {"row", "3"},
      {"col", "7"},
      {"item_id", "vid_20240611_0017"},
      {"cid", "mzc002005kqx17"},
      {"vid", "v0041xk9q2"},
      {"title", "热门推荐·夏日剧场 第17集"},
      {"source", "feed_algorithm_v3_ranked"},
      {"tab_id", "home"},
      {"tab_name", "推荐"},
      {"module_id", "mod_banner_03"},
      {"ztid", "100113"},
      {"is_vip", "0"},
      {"pay_type", "6"},
      {"duration", "2712"},
      {"progress", "1834"},
      {"quality", "fhd"},
      {"play_mode", "fullscreen"},
      {"req_id", "9f3a1c2e7b4d4e0fa1b2c3d4e5f60718"},
      {"trace_id", "tr_5f2c8e1a9b7d4c3e"},
      {"exp_bucket", "b3"},
      {"ad_flag", "0"},
      {"episode", "17"},
      {"season", "1"},
      {"lang", "zh"},
      {"subtitle", "zh_cn"},
      {"area", "cn"},
      {"year", "2024"},
      {"genre", "drama"},
      {"score", "8.7"},
      {"rank", "2"},
      {"list_id", "hot_weekly_drama"},
      {"card_type", "poster_v2"},
      {"img_w", "640"},
      {"img_h", "360"},
      {"auto_play", "1"},
      {"ref_eid", "nav_tab_recommend"},
      {"zr_video_contentid", "mzc002005kqx17v0041"},
  }};
  Pairs pairs;
  pairs.reserve(count);
  pairs.emplace_back("zr_eid", "poster_card_home_recommend_17");
  pairs.emplace_back("pgid", pageId);
  // `i` counts the entries taken from kRest, while the size of `pairs`, which includes the two
  // fixed ones, ends the loop.
  for (size_t i = 0; pairs.size() < count; ++i) {
    const auto& [key, value] = kRest[i % kRest.size()];
    std::string name(key);
    // Keys stay distinct by the number of the round: i = 38 gives "pos_1", the 41st pair, and i =
    // 76 gives "pos_2".
    if (i >= kRest.size()) name.append(1, '_').append(std::to_string(i / kRest.size()));
    pairs.emplace_back(std::move(name), std::string(value));
  }
  // Matters only for a count of 0 or 1, where the fixed pairs are already too many.
  pairs.resize(count);
  return pairs;
}

// A linear search that compares in place, without building a string from `key`; a null key is
// answered with false.
bool HostIterable::Contains(const char* key) {
  if (!key) return false;
  for (const auto& pair : pairs_)
    if (std::strcmp(pair.first.c_str(), key) == 0) return true;
  return false;
}

}  // namespace bench
