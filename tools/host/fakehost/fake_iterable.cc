// Iterators over the host's pairs; each one is freed by its Release.
#include "fakehost/fake_iterable.h"

#include <cstring>

namespace fakehost {

// Walks the owner's fixed list of pairs by index. Begin, End and Clone all allocate through
// MakeIterator, and the caller frees each result with one Release. Every iterator adds itself to
// the owner's live_ count when built and takes itself off when destroyed, so the count returns to
// 0 once all are released.
class FakeIterable::Iterator final : public IIterator {
 public:
  Iterator(FakeIterable* owner, size_t position) : owner_(owner), position_(position) {
    ++owner_->live_;
  }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;

  void STDMETHODCALLTYPE Release() override { delete this; }
  IIterator* STDMETHODCALLTYPE Clone() override { return owner_->MakeIterator(position_); }
  void STDMETHODCALLTYPE Next() override {
    // Stops at the end position: with two pairs it goes 0, 1, 2 and stays at 2, still equal to
    // End().
    if (position_ < owner_->pairs_.size()) ++position_;
  }
  bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
    auto* mine = dynamic_cast<Iterator*>(other);
    // Null or a foreign iterator type fails the cast and counts as different.
    return !mine || mine->owner_ != owner_ || mine->position_ != position_;
  }
  const char* STDMETHODCALLTYPE Key() override {
    // Points into the owner's constant pairs, so the text outlives this iterator; at the end it is
    // "", not null.
    return position_ < owner_->pairs_.size() ? owner_->pairs_[position_].first.c_str() : "";
  }
  const char* STDMETHODCALLTYPE Value() override {
    return position_ < owner_->pairs_.size() ? owner_->pairs_[position_].second.c_str() : "";
  }

 private:
  ~Iterator() { --owner_->live_; }

  FakeIterable* owner_;  // not owned; outlives its iterators
  size_t position_;
};

IIterator* FakeIterable::MakeIterator(size_t position) { return new Iterator(this, position); }

IIterator* FakeIterable::Begin() { return MakeIterator(0); }

IIterator* FakeIterable::End() { return MakeIterator(pairs_.size()); }

bool FakeIterable::Contains(const char* key) {
  if (!key) return false;
  for (const auto& pair : pairs_)
    if (pair.first == key) return true;
  return false;
}

}  // namespace fakehost
