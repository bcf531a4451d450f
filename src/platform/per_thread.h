// One object of type T for each thread, made on the thread's first use and
// destroyed when the thread ends. The thread's slot holds only a pointer,
// so no thread-storage destructor runs on it: under MinGW-w64 the storage of
// a `thread_local` is freed before the destructors of such objects run,
// and an object there would be destroyed through freed memory. The
// backend runs the destruction (platform::AtThreadExit). Each use site
// names its own T, since the object is shared by every use of that type.
#ifndef TALLYHAWK_PLATFORM_PER_THREAD_H
#define TALLYHAWK_PLATFORM_PER_THREAD_H

namespace platform {

// Runs `destroy(object)` when the calling thread ends, after the calls
// registered later on that thread.
void AtThreadExit(void* object, void (*destroy)(void*));

template <typename T>
T& PerThread() {
  thread_local T* object = nullptr;
  if (object == nullptr) {
    T* made = new T();
    AtThreadExit(made, [](void* p) { delete static_cast<T*>(p); });
    object = made;
  }
  return *object;
}

}  // namespace platform

#endif
