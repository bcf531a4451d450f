// Helpers::Timer over the platform's thread timers: each timer is set with
// this object as its context, and an expiry is dispatched by id.
#include "tracking/timer.h"

#include <utility>

#include "platform/thread_timers.h"

namespace Helpers {

UINT_PTR Timer::SetBinding(uint32_t periodMs, const _TimerCallback::_IWrapper& binding) {
  std::shared_ptr<_TimerCallback::_IWrapper> wrapper = binding.Clone();
  platform::ThreadTimers& timers = platform::GetThreadTimers();
  const UINT_PTR id = timers.Set(periodMs, &Timer::Expire, this);
  if (id == 0) return 0;
  try {
    bindings.insert_or_assign(id, Binding{std::move(wrapper), 0});
  } catch (...) {
    timers.Kill(id);
    throw;
  }
  return id;
}

void Timer::Kill(UINT_PTR id) {
  platform::GetThreadTimers().Kill(id);
  bindings.erase(id);
}

void Timer::KillAll() {
  const std::map<UINT_PTR, Binding> stopped = std::exchange(bindings, {});
  for (const auto& [id, binding] : stopped) platform::GetThreadTimers().Kill(id);
}

void Timer::Expire(void* context, uintptr_t id) { static_cast<Timer*>(context)->Dispatch(id); }

void Timer::Dispatch(UINT_PTR id) {
  const auto found = bindings.find(id);
  if (found == bindings.end() || !found->second.wrapper) return;
  const std::shared_ptr<_TimerCallback::_IWrapper> wrapper = found->second.wrapper;
  const UINT_PTR value = found->second.value;
  wrapper->Invoke(id, value);
}

}  // namespace Helpers
