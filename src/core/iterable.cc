// CIterable and its iterators: plain views over a ParamMap for the host.
#include "core/iterable.h"

#include <limits>
#include <new>
#include <typeinfo>

IIterator* STDMETHODCALLTYPE CIterable::Begin() {
  return new (std::nothrow) CIterator(map_, map_.begin());
}

IIterator* STDMETHODCALLTYPE CIterable::End() {
  return new (std::nothrow) CIterator(map_, map_.end());
}

uint32_t STDMETHODCALLTYPE CIterable::Size() {
  constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(map_.size() < kMax ? map_.size() : kMax);
}

bool STDMETHODCALLTYPE CIterable::Contains(const char* key) {
  return key != nullptr && map_.find(key) != map_.end();
}

void STDMETHODCALLTYPE CIterable::CIterator::Release() { delete this; }

IIterator* STDMETHODCALLTYPE CIterable::CIterator::Clone() {
  return new (std::nothrow) CIterator(*this);
}

void STDMETHODCALLTYPE CIterable::CIterator::Next() {
  if (current_ != end_) ++current_;
}

// CIterator is final, so comparing the dynamic type is one comparison of
// type identities where a dynamic_cast would search the class hierarchy.
bool STDMETHODCALLTYPE CIterable::CIterator::NotEqual(IIterator* other) {
  if (other == nullptr || typeid(*other) != typeid(CIterator)) return current_ != end_;
  const auto* ours = static_cast<const CIterator*>(other);
  if (ours->map_ != map_) return current_ != end_;
  return current_ != ours->current_;
}

const char* STDMETHODCALLTYPE CIterable::CIterator::Key() {
  return current_ == end_ ? "" : current_->first.c_str();
}

const char* STDMETHODCALLTYPE CIterable::CIterator::Value() {
  return current_ == end_ ? "" : current_->second.c_str();
}
