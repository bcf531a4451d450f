// A host key/value set for ReportElementEvent: the pairs in the order given,
// UTF-8 texts. Counts live iterators and Release calls so a test can see
// that the reporter released what it obtained and nothing more.
#ifndef TALLYHAWK_TOOLS_HOST_FAKE_ITERABLE_H
#define TALLYHAWK_TOOLS_HOST_FAKE_ITERABLE_H

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "tallyhawk/iterable.h"

namespace fakehost {

class FakeIterable final : public IIterable {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  explicit FakeIterable(Pairs pairs) : pairs_(std::move(pairs)) {}
  FakeIterable(const FakeIterable&) = delete;
  FakeIterable& operator=(const FakeIterable&) = delete;

  // Counts the call; the host owns this object, so nothing is freed.
  void STDMETHODCALLTYPE Release() override { ++releases_; }
  IIterator* STDMETHODCALLTYPE Begin() override;
  IIterator* STDMETHODCALLTYPE End() override;
  uint32_t STDMETHODCALLTYPE Size() override { return static_cast<uint32_t>(pairs_.size()); }
  bool STDMETHODCALLTYPE Contains(const char* key) override;

  int Releases() const { return releases_; }
  int LiveIterators() const { return live_; }
  const Pairs& pairs() const { return pairs_; }

 private:
  class Iterator;
  IIterator* MakeIterator(size_t position);

  const Pairs pairs_;
  std::atomic<int> releases_{0};
  std::atomic<int> live_{0};
};

}  // namespace fakehost

#endif
