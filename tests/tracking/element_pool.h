// Substitute-host elements for the tests that build what no well-behaved
// host would: the pool owns every element it hands out (addresses stay
// fixed while it lives), each starts as a 100x100 box at the origin with
// empty ids and parameters, and a test links them at will.
#ifndef TALLYHAWK_TESTS_TRACKING_ELEMENT_POOL_H
#define TALLYHAWK_TESTS_TRACKING_ELEMENT_POOL_H

#include <string>
#include <vector>

#include "fakehost/fake_element.h"

namespace trackingtest {

class ElementPool {
 public:
  fakehost::FakeElement& Add() {
    elements_.push_back(fakehost::FakeElement::Make("scripted"));
    return elements_.back()
        ->WithRect({0, 0, 100, 100})
        .WithPageId("")
        .WithElementId("")
        .WithUniqueId("")
        .WithParams("");
  }
  // A chain of `depth` elements, each the only child of the one before; the
  // last carries `elementId`. Returns the top.
  fakehost::FakeElement& Chain(size_t depth, const std::string& elementId) {
    fakehost::FakeElement& top = Add();
    fakehost::FakeElement* last = &top;
    for (size_t level = 1; level < depth; ++level) {
      fakehost::FakeElement& next = Add();
      last->LinkFirstChild(&next);
      last = &next;
    }
    last->WithElementId(elementId);
    return top;
  }
  // True when every element holds exactly its pool reference again.
  bool Balanced() const {
    for (const auto& element : elements_)
      if (element->RefCount() != 1) return false;
    return true;
  }

 private:
  std::vector<fakehost::ComPtr<fakehost::FakeElement>> elements_;
};

}  // namespace trackingtest

#endif
