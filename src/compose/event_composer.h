// Composes one event on the worker thread from the copies its task carries.
// Short-lived: one per event, destroyed once the event is delivered. Each
// step writes with replace semantics, so a later step wins on a shared key.
#ifndef TALLYHAWK_COMPOSE_EVENT_COMPOSER_H
#define TALLYHAWK_COMPOSE_EVENT_COMPOSER_H

#include <memory>
#include <optional>
#include <string>

#include "compose/context_snapshot.h"
#include "compose/element_info.h"
#include "compose/host_maps.h"
#include "compose/param_map.h"
#include "compose/state_strings.h"
#include "env/system_params.h"
#include "host/settings_cache.h"
#include "tallyhawk/host.h"

class EventComposer {
 public:
  EventComposer() = default;
  EventComposer(const EventComposer&) = delete;
  EventComposer& operator=(const EventComposer&) = delete;
  // Hands the pairs' storage to the next event on this thread.
  ~EventComposer();

  IReportChannel* reportChannel = nullptr;         // not owned, may be null
  IHostInfo* paramCallbackOwner = nullptr;         // not owned, may be null
  IStringProvider* settingsFileNameProvider = nullptr;  // not owned, may be null
  ParamMap eventParams;
  std::optional<std::u16string> eventName;
  ElementInfo subject;
  // The five page context records as they stood at the post, shared with
  // other events; null reads as five default records.
  std::shared_ptr<const ContextSnapshot> context;

  const ContextSnapshot& records() const;

  // Step 1: host-set global parameters.
  void AddCustomParams(const CustomParams& customParams);
  // The same from a posted snapshot (null: none), converted to UTF-8 once
  // per snapshot rather than once per event.
  void AddCustomParams(const std::shared_ptr<const CustomParams>& customParams);
  // Step 2: device and environment values, one row at a time, read
  // straight from the values (no BSTR copies).
  void AddSystemParams();
  // Step 2 through the BSTR providers of `table`, for tables made by hand.
  void AddSystemParams(const SystemParamTable& table);
  // Step 3: host callbacks invoked on paramCallbackOwner (skipped when null).
  void AddCallbackParams(const ParamCallbacks& paramCallbacks);
  // Step 4: the seven state keys; absent strings give empty values.
  void AddStateParams(const StateStrings& state);
  // The same from a posted snapshot (null: every string absent), converted
  // once per snapshot.
  void AddStateParams(const std::shared_ptr<const StateStrings>& state);
  // Step 5: "zr_seqid" / "zr_seqtime", counted in `settings`; also sets
  // eventName.
  void AddSequenceParams(CSettingsCache& settings, const std::optional<std::u16string>& name);
  // Last: the event's own keys and "udf_kv", by event name.
  void AddEventParams();

  void AddPageUdfKv();
  void AddElementUdfKv();
  void AddVideoUdfKv();
};

#endif
