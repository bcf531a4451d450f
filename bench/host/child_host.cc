// The child host: its pairs, a burst of element events and the result line.
#include "host/child_host.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace host_bench {
namespace {

// Takes the first pair with the key. An absent key gives an empty string, so the result line keeps
// its field with nothing after the equals sign.
std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const char* key) {
  for (const auto& pair : pairs)
    if (pair.first == key) return pair.second;
  return std::string();
}

}  // namespace

// Scans the process's status text for the line that starts with "VmHWM:". atol then starts behind
// those six characters, skips the blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120.
// Without such a line the result is 0.
long PeakRssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The list is built on the first call and lives until the process exits. PairList depends on that,
// as it keeps only a reference to the vector.
const std::vector<std::pair<std::string, std::string>>& HostPairs() {
  static const std::vector<std::pair<std::string, std::string>> pairs = [] {
    // Keys and values are matched by index alone: keys[5] "v_contentid" goes with values[5]. A new
    // pair needs its entry at the same place in both arrays and a new bound in the loop below.
    const char* keys[] = {
        "zr_eid",        "elem_cid",        "pgid",          "trigger_source", "trigger_play",
        "v_contentid",   "v_title",         "v_channel",     "v_duration",     "v_position",
        "v_definition",  "v_play_type",     "v_is_trailer",  "v_season",       "v_episode",
        "poster_row",    "poster_col",      "module_id",     "module_name",    "module_pos",
        "rec_source",    "rec_strategy",    "rec_trace_id",  "search_keyword", "search_session",
        "ab_bucket",     "ab_experiment",   "client_theme",  "client_layout",  "user_level",
        "is_logged_in",  "vip_type",        "referrer_page", "referrer_elem",  "jump_target",
        "cover_url",     "tag_list",        "extra_info",    "price_tier",     "debug_flag"};
    // A \x escape swallows every hex digit that follows it, so the text right after one must not
    // start with 0-9 or a-f.
    const char* values[] = {
        "poster_tile_12",
        "c_8812931",
        "pg_home_recommend",
        "tile",
        "1",
        "mzc00200abcdefgh",
        "\xE6\x98\x9F\xE9\x99\x85\xE7\xA9\xBF\xE8\xB6\x8A \xE7\xAC\xAC\xE4\xBA\x8C\xE5\xAD\xA3",
        "movie",
        "7260",
        "1834",
        "fhd",
        "auto",
        "0",
        "2",
        "17",
        "3",
        "5",
        "m_4471",
        "Because you watched \xE2\x80\x9CNight Harbour\xE2\x80\x9D",
        "4",
        "algo",
        "collab_v3_ranked",
        "8b1f0c2e-4d7a-4f39-9a6e-0c5b7e1d2a94",
        "space documentary",
        "s_20261224_0042",
        "b7",
        "exp_home_grid_2026q4",
        "dark",
        "grid_5x4",
        "12",
        "1",
        "svip",
        "pg_search_result",
        "e_result_card_3",
        "detail?cid=mzc00200abcdefgh&from=home",
        "https://img.example.invalid/cover/mzc00200abcdefgh_1920x1080_v3.jpg?q=85&fmt=webp",
        "sci-fi;space;adventure;family",
        "{\"pos\":[3,5],\"slot\":\"hero\"}",
        "t2",
        "off"};
    std::vector<std::pair<std::string, std::string>> list;
    for (size_t i = 0; i < 40; ++i) list.emplace_back(keys[i], values[i]);
    return list;
  }();
  return pairs;
}

// Returns 1 when there is no reporter or no event to send, 3 when the events were not all counted
// in time, and 0 after the result line. The parent takes any status but 0 as a failed run.
int RunChildHost(int events, const char* dumpPath) {
  static CountingChannel* channel = new CountingChannel(events);  // the worker uses it up to exit
  ITallyhawk* reporter = Ko_GetTallyhawk();
  if (!reporter || events <= 0) return 1;
  reporter->SetReportChannel(channel);
  PairList pairs(HostPairs());
  BSTR name = SysAllocString(u"zr_clck");
  // The clock starts after the reporter, the channel and the pairs are ready, so their set-up is
  // not timed. The end is stamped by the channel as it counts the last event.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < events; ++i) reporter->ReportElementEvent(name, &pairs);
  std::chrono::steady_clock::time_point end;
  // `end` is set only when this returns true, so the early return below has to come before it is
  // used.
  const bool all = channel->WaitAll(std::chrono::seconds(600), end);
  SysFreeString(name);
  if (!all) return 3;
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  // The parent finds this line by its "ns=" prefix, scans the first three fields in this order and
  // shows everything from "resolution=" on as the label. `first` needs no lock here, because it is
  // filled only during the first event, which has been counted by now.
  std::printf("ns=%lld pairs=%lld rss_kib=%ld resolution=%s wifi_ssid=%s\n", ns, channel->Pairs(),
              PeakRssKib(), ValueOf(channel->first, "resolution").c_str(),
              ValueOf(channel->first, "wifi_ssid").c_str());
  if (dumpPath) {
    std::ofstream dump(dumpPath, std::ios::binary);
    // Sizes come first, so keys and values may hold blanks and newlines: "zr_eid" with
    // "poster_tile_12" is written as "6 14", a newline, the 20 bytes back to back and a newline.
    for (const auto& [key, value] : channel->first)
      dump << key.size() << ' ' << value.size() << '\n' << key << value << '\n';
  }
  std::fflush(stdout);
  return 0;
}

// A file that cannot be opened gives an empty list, which OneDelivery reports as an error.
std::vector<std::pair<std::string, std::string>> ReadDump(const std::string& path) {
  std::ifstream dump(path, std::ios::binary);
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t keySize = 0, valueSize = 0;
  while (dump >> keySize >> valueSize) {
    // Drops the newline behind the sizes; otherwise it would become the first byte of the key and
    // shift all that follows.
    dump.get();
    std::string key(keySize, '\0'), value(valueSize, '\0');
    dump.read(key.data(), static_cast<std::streamsize>(keySize));
    dump.read(value.data(), static_cast<std::streamsize>(valueSize));
    dump.get();
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

}  // namespace host_bench
