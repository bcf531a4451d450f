// What a host gets: a process that loads the module, reports bursts of
// element events with 40 pairs and counts every delivered pair, on four
// desktops (each run in a fresh child process, as device values are kept
// per process), next to the two floors of the same delivered pairs.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/child_host.h"

#include <tallyhawk/tallyhawk.h>
#include "host/desktop.h"
#include "support/child_process.h"

namespace {

using host_bench::Desktop;
using host_bench::DesktopKind;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr int kBurst = 200000;

struct ChildResult {
  double ns = 0;
  long long pairs = 0;
  double rssKib = 0;
  std::string line;
};

std::optional<ChildResult> RunChild(const test_support::EnvVars& environment, int events,
                                    const std::string& dump = std::string()) {
  std::vector<std::string> argv = {"/proc/self/exe", host_bench::kChildFlag, std::to_string(events)};
  if (!dump.empty()) argv.push_back(dump);
  test_support::ChildProcess child(argv, environment, test_support::ChildProcess::ErrorOutput::kDiscard);
  std::optional<std::string> line;
  do line = child.ReadLine(600000);  // the module may write lines of its own first
  while (line && line->rfind("ns=", 0) != 0);
  if (!line || child.Wait(60000) != 0) return std::nullopt;
  ChildResult result;
  result.line = *line;
  if (std::sscanf(line->c_str(), "ns=%lf pairs=%lld rss_kib=%lf", &result.ns, &result.pairs,
                  &result.rssKib) != 3)
    return std::nullopt;
  return result;
}

void HostReport(benchmark::State& state, DesktopKind kind) {
  const Desktop desktop(kind);
  if (!desktop.error().empty()) {
    state.SkipWithError(desktop.error().c_str());
    return;
  }
  double rss = 0;
  std::string values;
  for (auto _ : state) {
    const std::optional<ChildResult> result = RunChild(desktop.Environment(), kBurst);
    if (!result) {
      state.SkipWithError("the host process failed");
      return;
    }
    state.SetIterationTime(result->ns / 1e9);
    rss = std::max(rss, result->rssKib / 1024);
    values = result->line.substr(result->line.find("resolution="));
  }
  const double events = static_cast<double>(state.iterations()) * kBurst;
  state.SetItemsProcessed(static_cast<int64_t>(events));
  state.counters["s_per_event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = rss;
  state.SetLabel(values);
}

void BM_HostReport_wifi(benchmark::State& state) { HostReport(state, DesktopKind::kWifi); }
void BM_HostReport_wired(benchmark::State& state) { HostReport(state, DesktopKind::kWired); }
void BM_HostReport_nobus(benchmark::State& state) { HostReport(state, DesktopKind::kNoBus); }
void BM_HostReport_silent(benchmark::State& state) { HostReport(state, DesktopKind::kSilent); }

BENCHMARK(BM_HostReport_wifi)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostReport_wired)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostReport_nobus)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostReport_silent)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A floor's counters: one iteration is one event, in this process.
void ReportPerEvent(benchmark::State& state) {
  const auto events = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["s_per_event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = host_bench::PeakRssKib() / 1024.0;
}

// One JSON member tree of "udf_kv", taken apart once so that the floors
// rebuild it from its strings.
struct Node {
  std::string key;
  std::string text;  // a string member
  std::vector<Node> members;
  bool object = false;
};

Node Describe(const std::string& key, const Json::Value& value) {
  Node node{key, {}, {}, value.isObject()};
  if (!node.object) {
    node.text = value.asString();
    return node;
  }
  for (const std::string& name : value.getMemberNames()) node.members.push_back(Describe(name, value[name]));
  return node;
}

// The least work that gives the delivered text: each string quoted by
// JsonCpp once, appended in member order.
void Stream(const Node& node, std::string& out) {
  if (!node.object) {
    out += Json::valueToQuotedString(node.text.c_str());
    return;
  }
  out.push_back('{');
  for (size_t i = 0; i < node.members.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += Json::valueToQuotedString(node.members[i].key.c_str());
    out.push_back(':');
    Stream(node.members[i], out);
  }
  out.push_back('}');
}

Json::Value Build(const Node& node) {
  if (!node.object) return Json::Value(node.text);
  Json::Value value(Json::objectValue);
  for (const Node& member : node.members) value[member.key] = Build(member);
  return value;
}

// The pairs of one real delivery (no bus, no display) and its udf_kv tree.
struct Delivery {
  Pairs pairs;
  std::string udfKv;
  Node tree;
  std::string error;
};

const Delivery& OneDelivery() {
  static const Delivery delivery = [] {
    Delivery d;
    host_bench::ScratchDir dir;
    const Desktop desktop(DesktopKind::kNoBus);
    if (!RunChild(desktop.Environment(), 1, dir.Join("pairs"))) {
      d.error = "the host process failed";
      return d;
    }
    d.pairs = host_bench::ReadDump(dir.Join("pairs"));
    for (const auto& [key, value] : d.pairs)
      if (key == "udf_kv") d.udfKv = value;
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::istringstream in(d.udfKv);
    if (d.pairs.empty() || !Json::parseFromStream(reader, in, &root, nullptr) || !root.isObject())
      d.error = "no udf_kv object in the delivery";
    else
      d.tree = Describe("", root);
    return d;
  }();
  return delivery;
}

// The host's side of the floors, which no module can spare it: its 40 pairs
// read through its own interface, each text copied once, and the delivered
// pairs walked by its own channel through an IIterable.
template <typename Container>
class DeliveredPairs final : public IIterable {
 public:
  explicit DeliveredPairs(const Container& pairs)
      : begin_(pairs.begin(), pairs.end()), end_(pairs.end(), pairs.end()), size_(pairs.size()) {}
  // The least an iterable can do: its two iterators live in it, and nothing
  // is allocated or freed per event.
  void STDMETHODCALLTYPE Release() override {}
  IIterator* STDMETHODCALLTYPE Begin() override { return &begin_; }
  IIterator* STDMETHODCALLTYPE End() override { return &end_; }
  uint32_t STDMETHODCALLTYPE Size() override { return static_cast<uint32_t>(size_); }
  bool STDMETHODCALLTYPE Contains(const char*) override { return false; }

 private:
  class At final : public IIterator {
   public:
    using Iterator = typename Container::const_iterator;
    At(Iterator at, Iterator end) : at_(at), end_(end) {}
    void STDMETHODCALLTYPE Release() override {}
    IIterator* STDMETHODCALLTYPE Clone() override { return this; }
    void STDMETHODCALLTYPE Next() override { ++at_; }
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override { return at_ != static_cast<At*>(other)->at_; }
    const char* STDMETHODCALLTYPE Key() override { return at_ == end_ ? "" : at_->first.c_str(); }
    const char* STDMETHODCALLTYPE Value() override { return at_ == end_ ? "" : at_->second.c_str(); }

   private:
    Iterator at_;
    const Iterator end_;
  };
  At begin_, end_;
  const size_t size_;
};

class HostSide {
 public:
  HostSide() : given_(host_bench::HostPairs()), channel_(-1), name_(SysAllocString(u"zr_clck")) {}
  ~HostSide() { SysFreeString(name_); }
  HostSide(const HostSide&) = delete;
  HostSide& operator=(const HostSide&) = delete;

  // The host's pairs, "key\0value\0" back to back.
  const std::string& Read() {
    bytes_.clear();
    IIterator* it = given_.Begin();
    IIterator* end = given_.End();
    for (; it->NotEqual(end); it->Next()) {
      bytes_.append(it->Key()).push_back('\0');
      bytes_.append(it->Value()).push_back('\0');
    }
    it->Release();
    end->Release();
    return bytes_;
  }
  template <typename Container>
  void Deliver(const Container& pairs) {
    DeliveredPairs<Container> delivered(pairs);
    channel_.Report(name_, &delivered, 0);
  }

 private:
  host_bench::PairList given_;
  host_bench::CountingChannel channel_;
  BSTR name_;
  std::string bytes_;
};

// The least work for the delivered pairs: each final pair once in a vector
// (they arrive in key order) and "udf_kv" streamed once.
Pairs StreamedPairs(const Delivery& d) {
  Pairs out;
  out.reserve(d.pairs.size());
  for (const auto& [key, value] : d.pairs) {
    if (key != "udf_kv") {
      out.emplace_back(key, value);
      continue;
    }
    std::string text;
    text.reserve(d.udfKv.size());
    Stream(d.tree, text);
    out.emplace_back(key, std::move(text));
  }
  return out;
}

// A plain reading: a std::map of the pairs and the whole udf_kv Json::Value
// built and written.
class NaiveCompose {
 public:
  NaiveCompose() {
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "None";
    builder["indentation"] = "";
    writer_.reset(builder.newStreamWriter());
  }
  std::string Write(const Json::Value& value) const {
    std::ostringstream out;
    writer_->write(value, &out);
    return out.str();
  }
  std::map<std::string, std::string> Pairs(const Delivery& d) const {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : d.pairs) out[key] = key == "udf_kv" ? Write(Build(d.tree)) : value;
    return out;
  }

 private:
  std::unique_ptr<Json::StreamWriter> writer_;
};

// Skips unless both ways give the delivered udf_kv text byte for byte.
const Delivery* CheckedDelivery(benchmark::State& state) {
  const Delivery& d = OneDelivery();
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return nullptr;
  }
  std::string streamed;
  Stream(d.tree, streamed);
  if (streamed != d.udfKv) {
    state.SkipWithError("the streamed udf_kv differs from the delivered text");
    return nullptr;
  }
  if (NaiveCompose().Write(Build(d.tree)) != d.udfKv) {
    state.SkipWithError("the written udf_kv differs from the delivered text");
    return nullptr;
  }
  return &d;
}

void BM_HostReportFloor(benchmark::State& state) {
  const Delivery* d = CheckedDelivery(state);
  if (!d) return;
  HostSide host;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.Read().data());
    host.Deliver(StreamedPairs(*d));
  }
  ReportPerEvent(state);
}
BENCHMARK(BM_HostReportFloor);

void BM_NaiveComposeFloor(benchmark::State& state) {
  const Delivery* d = CheckedDelivery(state);
  if (!d) return;
  HostSide host;
  const NaiveCompose naive;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.Read().data());
    host.Deliver(naive.Pairs(*d));
  }
  ReportPerEvent(state);
}
BENCHMARK(BM_NaiveComposeFloor);

// A comparison, not a floor: the floor plus the one `stat` of the
// executable's path per event that keeps an empty "app_vr" asked again
// (the hosts' executable has no version note), to show how much of the gap
// to the floor that system call is.
void BM_HostReportFloorWithStat(benchmark::State& state) {
  const Delivery* d = CheckedDelivery(state);
  if (!d) return;
  std::error_code error;
  const std::string executable = std::filesystem::canonical("/proc/self/exe", error).string();
  if (error) {
    state.SkipWithError("the executable's path is unknown");
    return;
  }
  HostSide host;
  struct stat status {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.Read().data());
    benchmark::DoNotOptimize(::stat(executable.c_str(), &status));
    host.Deliver(StreamedPairs(*d));
  }
  ReportPerEvent(state);
}
BENCHMARK(BM_HostReportFloorWithStat);

// The two floors without the host's side: the pairs and the text alone.
void BM_HostReportFloorNoHostSide(benchmark::State& state) {
  const Delivery* d = CheckedDelivery(state);
  if (!d) return;
  for (auto _ : state) {
    const Pairs out = StreamedPairs(*d);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  ReportPerEvent(state);
}
BENCHMARK(BM_HostReportFloorNoHostSide);

void BM_NaiveComposeFloorNoHostSide(benchmark::State& state) {
  const Delivery* d = CheckedDelivery(state);
  if (!d) return;
  const NaiveCompose naive;
  for (auto _ : state) {
    const std::map<std::string, std::string> out = naive.Pairs(*d);
    benchmark::DoNotOptimize(&out);
    benchmark::ClobberMemory();
  }
  ReportPerEvent(state);
}
BENCHMARK(BM_NaiveComposeFloorNoHostSide);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], host_bench::kChildFlag) == 0)
    return host_bench::RunChildHost(std::atoi(argv[2]), argc >= 4 ? argv[3] : nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
