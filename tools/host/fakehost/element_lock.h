// The one lock shared by all fake elements: tree edits touch a parent and a
// child together, so a lock per element could deadlock.
#ifndef TALLYHAWK_TOOLS_HOST_ELEMENT_LOCK_H
#define TALLYHAWK_TOOLS_HOST_ELEMENT_LOCK_H

#include <mutex>

namespace fakehost::detail {

std::recursive_mutex& ElementsLock();

}  // namespace fakehost::detail

#endif
