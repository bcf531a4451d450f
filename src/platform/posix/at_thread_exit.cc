// Linux threads keep their exit work in a thread-storage list: its storage
// is the thread's own until every destructor of the thread has run.
#include <utility>
#include <vector>

#include "platform/per_thread.h"

namespace platform {
namespace {

class ExitList {
 public:
  ExitList() = default;
  ExitList(const ExitList&) = delete;
  ExitList& operator=(const ExitList&) = delete;
  ~ExitList() {
    while (!entries_.empty()) {
      const Entry entry = entries_.back();
      entries_.pop_back();
      entry.second(entry.first);
    }
  }
  void Add(void* object, void (*destroy)(void*)) { entries_.emplace_back(object, destroy); }

 private:
  using Entry = std::pair<void*, void (*)(void*)>;
  std::vector<Entry> entries_;
};

}  // namespace

void AtThreadExit(void* object, void (*destroy)(void*)) {
  thread_local ExitList list;
  list.Add(object, destroy);
}

}  // namespace platform
