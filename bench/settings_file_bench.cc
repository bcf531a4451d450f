// The settings file with many counters, as a host gets it: a reporter whose
// settings file lies in a private folder on the real disk, one counter
// section per distinct event name (N names), the flush the host triggers
// (DetachHostFramework flushes the cache) and the first round of N events
// of a new process over an existing file. Each has a floor measured in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench_data.h"
#include "core/tallyhawk.h"
#include "env/process_state_testing.h"
#include "fakehost/fake_iterable.h"
#include "fakehost/fake_providers.h"
#include "host/host_state_testing.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/document_cache.h"
#include "platform/testing/temp_dir.h"
#include "tracking/process_state.h"
#include "walking_channel.h"

namespace {

constexpr uint32_t kDrainLimitMs = 600000;

// A reporter with a settings file name, its folder under a private
// $XDG_CONFIG_HOME, and the BSTR names evt0, evt1, ... it posts.
class SettingsHost {
 public:
  SettingsHost() {
    bench::UseBenchPlatform();
    env::ResetEnvStateForTesting();
    ResetHostStateForTesting();
    reporter_ = std::make_unique<CTallyhawk>(*Ko_GetReportWindowMgr(), CSettingsCache::GetInstance(),
                                             tracking::Process());
    reporter_->SetReportChannel(&channel_);
    reporter_->SetSettingsFileNameProvider(&provider_);
  }
  // Later benchmarks find the process as it was: no settings path.
  ~SettingsHost() {
    reporter_->WaitForDelivery(kDrainLimitMs);
    reporter_->SetSettingsFileNameProvider(nullptr);
    env::ResetEnvStateForTesting();
    ResetHostStateForTesting();
    for (BSTR name : names_) SysFreeString(name);
  }

  // One element event of each of the first `count` names, delivered.
  void PostRound(size_t count) {
    while (names_.size() < count) {
      const std::string digits = std::to_string(names_.size());
      names_.push_back(SysAllocString((u"evt" + std::u16string(digits.begin(), digits.end())).c_str()));
    }
    fakehost::FakeIterable params({{"zr_eid", "poster_card_home_recommend_17"}, {"pos", "3"}});
    for (size_t i = 0; i < count; ++i) reporter_->ReportElementEvent(names_[i], &params);
    reporter_->WaitForDelivery(kDrainLimitMs);
  }
  void Flush() { reporter_->DetachHostFramework(nullptr); }
  std::string File() const { return folder_.Join("Corvena/ZrConfig/bench_settings.ini"); }
  std::string Text() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  const platform::TempDir folder_;
  const platform::ScopedEnv configHome_{"XDG_CONFIG_HOME", folder_.Path()};
  bench::WalkingChannel channel_;
  fakehost::FakeStringProvider provider_{std::string("bench_settings")};
  std::unique_ptr<CTallyhawk> reporter_;
  std::vector<BSTR> names_;
};

// A file of N counter sections, written by one round and a flush.
void MakeFile(SettingsHost& host, size_t sections) {
  host.PostRound(sections);
  host.Flush();
}

// As a new process finds it: written earlier by another process, so the
// module has not read it yet and its time stamp is older than the window
// in which the profile re-checks a file's bytes.
void RewriteAsEarlierProcess(SettingsHost& host, const std::string& text) {
  platform::posix::ReplaceFileAtomically(host.File(), text);
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(2 * platform::posix::DocumentCache::kTimestampGrainNs));
}

void BM_SettingsFlush(benchmark::State& state) {
  SettingsHost host;
  MakeFile(host, static_cast<size_t>(state.range(0)));
  for (auto _ : state) host.Flush();
  state.counters["file_KiB"] = static_cast<double>(host.Text().size()) / 1024;
}
BENCHMARK(BM_SettingsFlush)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The same bytes put in place crash-safely: temporary file, fsync, rename,
// folder fsync.
void BM_SettingsFlushFloor(benchmark::State& state) {
  SettingsHost host;
  MakeFile(host, static_cast<size_t>(state.range(0)));
  const std::string text = host.Text();
  for (auto _ : state) benchmark::DoNotOptimize(platform::posix::ReplaceFileAtomically(host.File(), text));
}
BENCHMARK(BM_SettingsFlushFloor)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Times `round(host, N)` once per iteration over a file of N sections that,
// before each, is as a new process finds it; with `forget`, no counter is
// in memory either.
template <typename Round>
void OverAnEarlierFile(benchmark::State& state, bool forget, Round round) {
  const auto sections = static_cast<size_t>(state.range(0));
  SettingsHost host;
  MakeFile(host, sections);
  const std::string text = host.Text();
  for (auto _ : state) {
    state.PauseTiming();
    if (forget) ResetHostStateForTesting();
    RewriteAsEarlierProcess(host, text);
    state.ResumeTiming();
    round(host, sections);
  }
}

void BM_SettingsFirstRead(benchmark::State& state) {
  OverAnEarlierFile(state, true, [](SettingsHost& host, size_t sections) { host.PostRound(sections); });
}
BENCHMARK(BM_SettingsFirstRead)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The same round with every counter already in memory, plus one read of
// the file into a hash map of its lines: the events must be composed and
// delivered, and the stored counters must be read from the file once.
void BM_SettingsFirstReadFloor(benchmark::State& state) {
  OverAnEarlierFile(state, false, [](SettingsHost& host, size_t sections) {
    std::string bytes;
    platform::posix::ReadWholeFile(host.File(), bytes);
    std::unordered_map<std::string, std::string> lines;
    std::string section;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.front() == '[') section = line;
      else lines.emplace(section + line.substr(0, line.find('=')), line.substr(line.find('=') + 1));
    }
    benchmark::DoNotOptimize(lines);
    host.PostRound(sections);
  });
}
BENCHMARK(BM_SettingsFirstReadFloor)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
