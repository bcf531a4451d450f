// Steps 1 to 4 of composition: host-set global parameters, device and
// environment values, host parameter callbacks and reporter state strings.
// Worker thread; every write replaces, so a later step wins on a shared key.
#include "compose/event_composer.h"

#include "platform/bstr.h"
#include "platform/text.h"

namespace {

std::u16string_view View(BSTR text) { return {text, SysStringLen(text)}; }

// Writes the pair a provider or callback returned; an absent name or value
// contributes nothing. Both strings stay owned by their holders.
void PutReturnedPair(ParamMap& params, const platform::BstrHolder& name,
                     const platform::BstrHolder& value) {
  if (!name.Get() || !value.Get()) return;
  params.insert_or_assign(platform::Utf16ToUtf8(View(name.Get())),
                          platform::Utf16ToUtf8(View(value.Get())));
}

void PutState(ParamMap& params, const char* key, const std::optional<std::u16string>& value) {
  params.insert_or_assign(key, value ? platform::Utf16ToUtf8(*value) : std::string());
}

}  // namespace

void EventComposer::AddCustomParams(const CustomParams& customParams) {
  for (const auto& [name, value] : customParams)
    eventParams.insert_or_assign(platform::Utf16ToUtf8(name), platform::Utf16ToUtf8(value));
}

void EventComposer::AddSystemParams() {
  for (const SystemValueRow& row : systemValueRows())
    eventParams.insert_or_assign(row.key, platform::Utf16ToUtf8(row.value()));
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
  PutState(eventParams, "zr_user_id", state.userId);
  PutState(eventParams, "tab_experiment_id", state.experimentIds);
  PutState(eventParams, "zr_business_id", state.businessId);
  PutState(eventParams, "zr_experiment_name", state.experimentNames);
  PutState(eventParams, "cold_us_stmp", state.coldStartStamp);
  PutState(eventParams, "zr_us_stmp", state.warmStartStamp);
  PutState(eventParams, "zr_usid", state.sessionId);
}
