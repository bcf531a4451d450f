// A host's key/value set as a real client hands it to ReportElementEvent:
// its own vector of UTF-8 pairs behind plain virtual calls, no locks and no
// counting. The forty pairs are of the sizes a video client's element
// events carry: short keys, ids, positions, flags, a title.
#ifndef TALLYHAWK_BENCH_HOST_PAIRS_H
#define TALLYHAWK_BENCH_HOST_PAIRS_H

#include <string>
#include <utility>
#include <vector>

#include "tallyhawk/iterable.h"

namespace bench {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// `count` pairs (at most 40 distinct ones, then numbered repeats): "zr_eid",
// a "pgid" naming `pageId`, and the rest of a playing poster's pairs.
Pairs HostPairs(size_t count, const std::string& pageId);

class HostIterable final : public IIterable {
 public:
  explicit HostIterable(Pairs pairs) : pairs_(std::move(pairs)) {}
  HostIterable(const HostIterable&) = delete;
  HostIterable& operator=(const HostIterable&) = delete;

  void STDMETHODCALLTYPE Release() override {}
  IIterator* STDMETHODCALLTYPE Begin() override { return new Iterator(*this, 0); }
  IIterator* STDMETHODCALLTYPE End() override { return new Iterator(*this, pairs_.size()); }
  uint32_t STDMETHODCALLTYPE Size() override { return static_cast<uint32_t>(pairs_.size()); }
  bool STDMETHODCALLTYPE Contains(const char* key) override;

  const Pairs& pairs() const { return pairs_; }

 private:
  // The host knows its own iterators, so NotEqual compares positions.
  class Iterator final : public IIterator {
   public:
    Iterator(const HostIterable& set, size_t position) : set_(set), position_(position) {}
    void STDMETHODCALLTYPE Release() override { delete this; }
    IIterator* STDMETHODCALLTYPE Clone() override { return new Iterator(set_, position_); }
    void STDMETHODCALLTYPE Next() override {
      if (position_ < set_.pairs_.size()) ++position_;
    }
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
      return position_ != static_cast<Iterator*>(other)->position_;
    }
    const char* STDMETHODCALLTYPE Key() override {
      return position_ < set_.pairs_.size() ? set_.pairs_[position_].first.c_str() : "";
    }
    const char* STDMETHODCALLTYPE Value() override {
      return position_ < set_.pairs_.size() ? set_.pairs_[position_].second.c_str() : "";
    }

   private:
    ~Iterator() = default;
    const HostIterable& set_;
    size_t position_;
  };

  const Pairs pairs_;
};

}  // namespace bench

#endif
