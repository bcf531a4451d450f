// The host that the host-report benchmarks time, run as a child process so
// that each desktop gets a fresh module (device values are kept per
// process): it loads the module through include/ only, reports a burst of
// element events with 40 pairs each and counts every delivered pair.
#ifndef TALLYHAWK_BENCH_HOST_CHILD_HOST_H
#define TALLYHAWK_BENCH_HOST_CHILD_HOST_H

#include <string>
#include <utility>
#include <vector>

namespace host_bench {

inline constexpr char kChildFlag[] = "--host-report-child";

// The 40 pairs every event carries: element, page and video keys with
// values of 2 to 90 bytes, some of them non-ASCII.
const std::vector<std::pair<std::string, std::string>>& HostPairs();

// Child mode: `events` events, then one result line on standard output,
// "ns=<first call to last pair counted> pairs=<counted> rss_kib=<peak>
// resolution=<..> wifi_ssid=<..>"; with `dumpPath`, the first delivered
// event's pairs go there (see ReadDump). Returns the exit status.
int RunChildHost(int events, const char* dumpPath);

// This process's peak resident size (VmHWM), in KiB.
long PeakRssKib();

// The pairs written by RunChildHost's dump.
std::vector<std::pair<std::string, std::string>> ReadDump(const std::string& path);

}  // namespace host_bench

#endif
