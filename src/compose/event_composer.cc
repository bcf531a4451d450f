// Steps 1 to 4 of composition: host-set global parameters, device and
// environment values, host parameter callbacks and reporter state strings.
// Worker thread; every write replaces, so a later step wins on a shared key.
#include "compose/event_composer.h"

#include <array>
#include <iterator>

#include "compose/param_slot.h"
#include "platform/bstr.h"
#include "platform/per_thread.h"
#include "platform/text.h"

namespace {

// Writes the pair a provider or callback returned; an absent name or value
// contributes nothing. Both strings stay owned by their holders.
void PutReturnedPair(ParamMap& params, const platform::BstrHolder& name,
                     const platform::BstrHolder& value) {
  if (!name.Get() || !value.Get()) return;
  const std::string key = platform::Utf16ToUtf8(platform::BstrView(name.Get()));
  platform::Utf16ToUtf8(platform::BstrView(value.Get()), compose::Slot(params, key));
}

// The seven state keys in the order they are written, with their UTF-8
// values (empty for an absent string).
constexpr const char* kStateKeys[] = {"zr_user_id",         "tab_experiment_id", "zr_business_id",
                                      "zr_experiment_name", "cold_us_stmp",      "zr_us_stmp",
                                      "zr_usid"};
using StateUtf8 = std::array<std::string, std::size(kStateKeys)>;

StateUtf8 ToUtf8(const StateStrings& state) {
  const std::optional<std::u16string>* values[] = {
      &state.userId,         &state.experimentIds,  &state.businessId, &state.experimentNames,
      &state.coldStartStamp, &state.warmStartStamp, &state.sessionId};
  StateUtf8 utf8;
  for (size_t i = 0; i < utf8.size(); ++i)
    if (*values[i]) utf8[i] = platform::Utf16ToUtf8(**values[i]);
  return utf8;
}

ParamMap ToUtf8(const CustomParams& customParams) {
  ParamMap utf8;
  for (const auto& [name, value] : customParams)
    utf8.insert_or_assign(platform::Utf16ToUtf8(name), platform::Utf16ToUtf8(value));
  return utf8;
}

void PutState(ParamMap& params, const StateUtf8& state) {
  for (size_t i = 0; i < state.size(); ++i) compose::Slot(params, kStateKeys[i]) = state[i];
}

// Writes already converted pairs; into an empty set (the usual first step)
// that is one copy of the whole map.
void PutAll(ParamMap& params, const ParamMap& pairs) {
  if (params.empty()) {
    compose::AdoptSpares(params);
    params = pairs;
    return;
  }
  for (const auto& [key, value] : pairs) compose::Slot(params, key) = value;
}

// The UTF-8 form of the snapshot `source`, converted once per snapshot:
// tasks posted while the host changed nothing share one. The cache holds
// the snapshot, so its address cannot be reused meanwhile.
template <typename Source, typename Utf8>
struct Utf8Cache {
  std::shared_ptr<const Source> cachedFor;
  Utf8 cached;
};

template <typename Source, typename Utf8>
const Utf8& Utf8Of(const std::shared_ptr<const Source>& source) {
  Utf8Cache<Source, Utf8>& cache = platform::PerThread<Utf8Cache<Source, Utf8>>();
  if (source != cache.cachedFor) {
    cache.cached = source ? ToUtf8(*source) : Utf8{};
    cache.cachedFor = source;
  }
  return cache.cached;
}

}  // namespace

EventComposer::~EventComposer() { compose::Recycle(eventParams); }

void EventComposer::AddCustomParams(const CustomParams& customParams) {
  PutAll(eventParams, ToUtf8(customParams));
}

void EventComposer::AddCustomParams(const std::shared_ptr<const CustomParams>& customParams) {
  PutAll(eventParams, Utf8Of<CustomParams, ParamMap>(customParams));
}

void EventComposer::AddSystemParams() {
  for (const SystemValueRow& row : systemValueRows()) row.write(compose::Slot(eventParams, row.key));
}

void EventComposer::AddSystemParams(const SystemParamTable& table) {
  for (const auto& [key, provider] : table) {
    if (!provider) continue;
    platform::BstrHolder name;
    platform::BstrHolder value;
    provider(name.Out(), value.Out());
    PutReturnedPair(eventParams, name, value);
  }
}

void EventComposer::AddCallbackParams(const ParamCallbacks& paramCallbacks) {
  if (!paramCallbackOwner) return;
  for (const auto& [key, callback] : paramCallbacks) {
    if (!callback) continue;
    platform::BstrHolder name;
    platform::BstrHolder value;
    (paramCallbackOwner->*callback)(name.Out(), value.Out());
    PutReturnedPair(eventParams, name, value);
  }
}

void EventComposer::AddStateParams(const StateStrings& state) {
  PutState(eventParams, ToUtf8(state));
}

void EventComposer::AddStateParams(const std::shared_ptr<const StateStrings>& state) {
  PutState(eventParams, Utf8Of<StateStrings, StateUtf8>(state));
}
