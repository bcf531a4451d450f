// Windows threads keep their exit work in fiber storage (FlsAlloc): the
// system calls the slot's callback as the thread ends, with the list that
// the slot holds, and that list lives on the heap, not in thread storage.
#include <windows.h>

#include <utility>
#include <vector>

#include "platform/per_thread.h"

namespace platform {
namespace {

using Entry = std::pair<void*, void (*)(void*)>;
using ExitList = std::vector<Entry>;

void WINAPI RunExitList(void* data) {
  auto* list = static_cast<ExitList*>(data);
  if (!list) return;
  while (!list->empty()) {
    const Entry entry = list->back();
    list->pop_back();
    entry.second(entry.first);
  }
  delete list;
}

DWORD Slot() {
  static const DWORD slot = FlsAlloc(&RunExitList);
  return slot;
}

}  // namespace

void AtThreadExit(void* object, void (*destroy)(void*)) {
  const DWORD slot = Slot();
  // Without a slot the object lives as long as the process.
  if (slot == FLS_OUT_OF_INDEXES) return;
  auto* list = static_cast<ExitList*>(FlsGetValue(slot));
  if (!list) {
    list = new ExitList();
    if (!FlsSetValue(slot, list)) {
      delete list;
      return;
    }
  }
  list->emplace_back(object, destroy);
}

}  // namespace platform
