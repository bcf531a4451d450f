// The host that the host-report benchmarks time, run as a child process so
// that each desktop gets a fresh module (device values are kept per
// process): it loads the module through include/ only, reports a burst of
// element events with 40 pairs each and counts every delivered pair.
#ifndef TALLYHAWK_BENCH_HOST_CHILD_HOST_H
#define TALLYHAWK_BENCH_HOST_CHILD_HOST_H

#include <tallyhawk/tallyhawk.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host_bench {

inline constexpr char kChildFlag[] = "--host-report-child";

// The host's channel: walks every pair of every event (Begin to End,
// reading Key and Value, as a host that forwards them does) and wakes the
// main thread when the last expected event has been counted.
class CountingChannel final : public IReportChannel {
 public:
  explicit CountingChannel(long long expected) : expected_(expected) {}

  HRESULT STDMETHODCALLTYPE Report(BSTR, IIterable* params, LONG) override {
    long long pairs = 0, bytes = 0;
    IIterator* it = params->Begin();
    IIterator* end = params->End();
    const bool keep = events_ == 0;
    for (; it->NotEqual(end); it->Next()) {
      const char* key = it->Key();
      const char* value = it->Value();
      bytes += static_cast<long long>(std::strlen(key) + std::strlen(value));
      ++pairs;
      if (keep) first.emplace_back(key, value);
    }
    it->Release();
    end->Release();
    std::lock_guard<std::mutex> hold(lock_);
    pairs_ += pairs;
    bytes_ += bytes;
    if (++events_ == expected_) {
      finished_ = std::chrono::steady_clock::now();
      done_.notify_all();
    }
    return S_OK;
  }

  // The moment the last expected event was counted; false after `limit`.
  bool WaitAll(std::chrono::seconds limit, std::chrono::steady_clock::time_point& at) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!done_.wait_for(hold, limit, [this] { return events_ >= expected_; })) return false;
    at = finished_;
    return true;
  }
  long long Pairs() {
    std::lock_guard<std::mutex> hold(lock_);
    return pairs_;
  }

  std::vector<std::pair<std::string, std::string>> first;  // the worker's until all are counted

 private:
  const long long expected_;
  std::mutex lock_;
  std::condition_variable done_;
  long long events_ = 0;  // guarded by lock_; also read unlocked by the worker, its only writer
  long long pairs_ = 0;   // guarded by lock_
  long long bytes_ = 0;   // guarded by lock_
  std::chrono::steady_clock::time_point finished_;  // guarded by lock_
};

// The host's own pairs, as the host hands them to ReportElementEvent.
class PairList final : public IIterable {
 public:
  explicit PairList(const std::vector<std::pair<std::string, std::string>>& pairs) : pairs_(pairs) {}
  void STDMETHODCALLTYPE Release() override {}
  IIterator* STDMETHODCALLTYPE Begin() override { return new At(pairs_, 0); }
  IIterator* STDMETHODCALLTYPE End() override { return new At(pairs_, pairs_.size()); }
  uint32_t STDMETHODCALLTYPE Size() override { return static_cast<uint32_t>(pairs_.size()); }
  bool STDMETHODCALLTYPE Contains(const char* key) override {
    for (const auto& pair : pairs_)
      if (pair.first == key) return true;
    return false;
  }

 private:
  class At final : public IIterator {
   public:
    At(const std::vector<std::pair<std::string, std::string>>& pairs, size_t at) : pairs_(pairs), at_(at) {}
    void STDMETHODCALLTYPE Release() override { delete this; }
    IIterator* STDMETHODCALLTYPE Clone() override { return new At(pairs_, at_); }
    void STDMETHODCALLTYPE Next() override {
      if (at_ < pairs_.size()) ++at_;
    }
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
      return at_ != static_cast<At*>(other)->at_;
    }
    const char* STDMETHODCALLTYPE Key() override { return at_ < pairs_.size() ? pairs_[at_].first.c_str() : ""; }
    const char* STDMETHODCALLTYPE Value() override {
      return at_ < pairs_.size() ? pairs_[at_].second.c_str() : "";
    }

   private:
    const std::vector<std::pair<std::string, std::string>>& pairs_;
    size_t at_;
  };
  const std::vector<std::pair<std::string, std::string>>& pairs_;
};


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
