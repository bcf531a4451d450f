// Storage of fake elements: one arena handed out in ascending order, so
// element addresses follow creation order. Freed space is not reused; under
// AddressSanitizer it is poisoned, so a use after release is still caught.
// When the arena is full, elements come from the ordinary heap.
#include <atomic>
#include <new>

#include "fakehost/fake_element.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FAKEHOST_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#else
#define FAKEHOST_POISON(address, size) ((void)(address), (void)(size))
#endif

namespace fakehost {
namespace {

constexpr size_t kArenaBytes = size_t{8} << 20;
constexpr size_t kAlign = alignof(std::max_align_t);

alignas(kAlign) unsigned char arena[kArenaBytes];
std::atomic<size_t> arenaUsed{0};

bool InArena(const void* address) {
  const auto* byte = static_cast<const unsigned char*>(address);
  return byte >= arena && byte < arena + kArenaBytes;
}

}  // namespace

void* FakeElement::operator new(size_t size) {
  const size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
  const size_t offset = arenaUsed.fetch_add(rounded);
  if (offset + rounded <= kArenaBytes) return arena + offset;
  return ::operator new(size);
}

void FakeElement::operator delete(void* element) {
  if (!InArena(element)) return ::operator delete(element);
  FAKEHOST_POISON(element, sizeof(FakeElement));
}

}  // namespace fakehost
