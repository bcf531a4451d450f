// Millisecond thread timers whose expiries call a member function of their
// owner, on the thread that set them, while that thread pumps its timers.
// The reporter owns one Helpers::Timer and tells its timers apart by id.
//
// Thread: one thread only, the one that sets the timers; `bindings` has no
// lock. Owners are not owned and must outlive their timers.
#ifndef TALLYHAWK_TRACKING_TIMER_H
#define TALLYHAWK_TRACKING_TIMER_H

#include <cstdint>
#include <map>
#include <memory>

#include "tallyhawk/com.h"

namespace Helpers {

class Timer {
 public:
  struct _TimerCallback {
    // What an expiry calls.
    class _IWrapper {
     public:
      virtual void Invoke(UINT_PTR id, UINT_PTR value) = 0;
      virtual std::unique_ptr<_IWrapper> Clone() const = 0;
      virtual ~_IWrapper() = default;
    };

    // Calls `fn` on `owner` (not owned) with the timer id and value.
    template <class T>
    class _Wrapper final : public _IWrapper {
     public:
      using Method = void (T::*)(UINT_PTR id, UINT_PTR value);
      _Wrapper(T* owner, Method fn) : owner_(owner), fn_(fn) {}
      void Invoke(UINT_PTR id, UINT_PTR value) override { (owner_->*fn_)(id, value); }
      std::unique_ptr<_IWrapper> Clone() const override {
        return std::make_unique<_Wrapper>(owner_, fn_);
      }

     private:
      T* owner_;
      Method fn_;
    };
  };

  Timer() = default;
  // Stops every timer still set; no callback arrives afterwards.
  ~Timer() { KillAll(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Starts a repeating timer whose every expiry calls owner->*fn(id, 0).
  // Returns its id, or 0 (nothing stored) when no timer can be made or the
  // owner or function is null. Throws std::bad_alloc with no timer left set.
  template <class T>
  UINT_PTR Set(uint32_t periodMs, T* owner, void (T::*fn)(UINT_PTR id, UINT_PTR value)) {
    if (!owner || !fn) return 0;
    return SetBinding(periodMs, _TimerCallback::_Wrapper<T>(owner, fn));
  }

  // Stops the timer and drops its binding; unknown ids are ignored. Safe to
  // call from the timer's own callback.
  void Kill(UINT_PTR id);
  void KillAll();

 private:
  struct Binding {
    // Shared so that an expiry keeps its binding alive while the callback
    // kills the timer.
    std::shared_ptr<_TimerCallback::_IWrapper> wrapper;
    UINT_PTR value = 0;
  };

  UINT_PTR SetBinding(uint32_t periodMs, const _TimerCallback::_IWrapper& binding);
  // The timer service's entry: `context` is the Timer that set `id`.
  static void Expire(void* context, uintptr_t id);
  void Dispatch(UINT_PTR id);

  std::map<UINT_PTR, Binding> bindings;
};

}  // namespace Helpers

#endif
