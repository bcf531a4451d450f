// A host report channel that does what a real one must at least do: walk
// every pair of the event from Begin to End, reading its key and value.
// Worker thread; keeps nothing but a running byte count.
#ifndef TALLYHAWK_BENCH_WALKING_CHANNEL_H
#define TALLYHAWK_BENCH_WALKING_CHANNEL_H

#include <atomic>
#include <cstring>

#include "tallyhawk/host.h"
#include "tallyhawk/iterable.h"

namespace bench {

class WalkingChannel final : public IReportChannel {
 public:
  HRESULT STDMETHODCALLTYPE Report(BSTR, IIterable* params, LONG) override {
    IIterator* it = params->Begin();
    IIterator* end = params->End();
    size_t pairs = 0;
    size_t bytes = 0;
    for (; it->NotEqual(end); it->Next()) {
      bytes += std::strlen(it->Key()) + std::strlen(it->Value());
      ++pairs;
    }
    it->Release();
    end->Release();
    pairs_.fetch_add(pairs, std::memory_order_relaxed);
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    events_.fetch_add(1, std::memory_order_relaxed);
    return S_OK;
  }

  size_t Pairs() const { return pairs_.load(); }
  size_t Bytes() const { return bytes_.load(); }
  size_t Events() const { return events_.load(); }

 private:
  std::atomic<size_t> pairs_{0};
  std::atomic<size_t> bytes_{0};
  std::atomic<size_t> events_{0};
};

}  // namespace bench

#endif
