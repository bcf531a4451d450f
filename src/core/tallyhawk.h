// The reporter: the one object behind ITallyhawk. It owns the host's
// registrations, the global parameters, the tracking state, the timers, the
// worker pool and the framework event sink. Everything except the strings
// under stringsLock is used on the host's UI thread only.
#ifndef TALLYHAWK_CORE_TALLYHAWK_H
#define TALLYHAWK_CORE_TALLYHAWK_H

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "compose/context_snapshot.h"
#include "compose/host_maps.h"
#include "compose/state_strings.h"
#include "core/pump_watch.h"
#include "core/thread_pool.h"
#include "host/report_evt_sink.h"
#include "host/settings_cache.h"
#include "tallyhawk/tallyhawk.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"
#include "tracking/host_providers.h"
#include "tracking/page_tracker.h"
#include "tracking/timer.h"

class CTallyhawk final : public ITallyhawk, public EventPoster, private RescanTimer {
 public:
  static constexpr uint32_t kSettingsFlushPeriodMs = 600000;

  // Builds the reporter on the calling thread, which then owns its timers.
  // `windows` is the report window manager it scans and registers windows
  // with, `settings` the cache its events are numbered through and which it
  // flushes; both outlive the reporter and every task it posts. `trackingState`
  // holds the tracking values kept once per process. Throws when a part
  // cannot be made; nothing is left running then.
  CTallyhawk(IReportWindowMgr& windows, CSettingsCache& settings,
             tracking::ProcessState& trackingState);
  CTallyhawk(const CTallyhawk&) = delete;
  CTallyhawk& operator=(const CTallyhawk&) = delete;
  ~CTallyhawk();

  HRESULT STDMETHODCALLTYPE SetCustomParam(BSTR name, BSTR value) override;
  HRESULT STDMETHODCALLTYPE RegisterParamCallback(BSTR key, ParamCallback callback) override;
  HRESULT STDMETHODCALLTYPE ClearCustomParams() override;
  HRESULT STDMETHODCALLTYPE SetElementParam(IHostElement* object, LONG_PTR first,
                                            LONG_PTR second) override;
  HRESULT STDMETHODCALLTYPE SetElementAttributeA(IHostElement* object, LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE ClearElementParams(IHostElement* object) override;
  HRESULT STDMETHODCALLTYPE SetPageId(IHostElement* object, BSTR pageId) override;
  HRESULT STDMETHODCALLTYPE SetPageParam(IHostElement* object, LONG_PTR first,
                                         LONG_PTR second) override;
  HRESULT STDMETHODCALLTYPE SetPageAttributeA(IHostElement* object, LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE ClearPageParams(IHostElement* object) override;
  HRESULT STDMETHODCALLTYPE SetElementId(IHostElement* object, BSTR elementId) override;
  HRESULT STDMETHODCALLTYPE SetClickPolicy(IHostElement* object, LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(IHostElement* object, LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(IHostElement* object, LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetAttributeB(IHostElement* object, LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE AttachHostFramework(IHostFramework* framework) override;
  HRESULT STDMETHODCALLTYPE DetachHostFramework(IHostFramework* framework) override;
  HRESULT STDMETHODCALLTYPE SetReportChannel(IReportChannel* channel) override;
  HRESULT STDMETHODCALLTYPE SetReservedObject(IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE SetExcludedWindowListProvider(IStringProvider* provider) override;
  HRESULT STDMETHODCALLTYPE SetMainWindowListProvider(IStringProvider* provider) override;
  HRESULT STDMETHODCALLTYPE SetSettingsFileNameProvider(IStringProvider* provider) override;
  HRESULT STDMETHODCALLTYPE SetParamCallbackOwner(IHostInfo* owner) override;
  HRESULT STDMETHODCALLTYPE ReportElementEvent(BSTR eventName, IIterable* params) override;
  HRESULT STDMETHODCALLTYPE SetDefaultClickPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetDefaultExposurePolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetDefaultExposureEndPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE SetUniqueId(IHostElement* object, BSTR uniqueId) override;
  HRESULT STDMETHODCALLTYPE SetUserId(BSTR userId) override;
  HRESULT STDMETHODCALLTYPE AddExperimentId(BSTR experimentId) override;
  HRESULT STDMETHODCALLTYPE SetBusinessId(BSTR businessId) override;
  HRESULT STDMETHODCALLTYPE AddExperimentName(BSTR experimentName) override;
  HRESULT STDMETHODCALLTYPE SetCreatesPage(IHostElement* object, LONG flag) override;
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(IHostElement* object, LONG flag) override;
  HRESULT STDMETHODCALLTYPE RescanNow() override;
  HRESULT STDMETHODCALLTYPE WaitForDelivery(uint32_t limitMs) override;

  // The sink's callback: host framework events, on the UI thread.
  HRESULT OnHostEvent(LONG kind, IUnknown* object, LONG detail1, LONG detail2);
  // The one timer callback: the rescan and the settings flush.
  void OnTimer(UINT_PTR id, UINT_PTR value);

  // Snapshots the event and everything its composition needs into a task
  // and queues it on the worker. UI thread.
  void PostEvent(const std::optional<std::u16string>& eventName, const ElementView& info) override;

  UINT_PTR settingsFlushTimerIdForTesting() const { return settingsFlushTimerId; }
  // The worker pool, for a host that replays a recorded session and holds
  // its dispatch (the simulator), and for tests.
  ThreadPool& workerPool() { return pool; }

  // True on the thread that built the reporter: the host's UI thread, the
  // only one allowed into the operations that touch tracking state.
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread; }
  // True off the UI thread, where `operation` must refuse the call; the
  // first refusal of the process is told on the debug log. Any thread.
  bool WrongThread(const char* operation);

 private:
  // The state strings as they stand, shared with the last post when none
  // changed since.
  std::shared_ptr<const StateStrings> CurrentState();
  // Sets one of the reporter's timers and tells the pump watch when it falls due.
  UINT_PTR ArmTimer(uint32_t periodMs);
  uintptr_t StartRescanTimer() override;
  void StopRescanTimer(uintptr_t id) override;
  // The setters of the strings shared with posting threads.
  HRESULT StoreUnderStringsLock(std::optional<std::u16string>& member, BSTR value);
  HRESULT AddUnderStringsLock(std::set<std::u16string>& set, std::u16string& list, BSTR value);
  void FlushSettings() noexcept;

  const std::thread::id uiThread = std::this_thread::get_id();
  CJWZRReportEvtPtr<CTallyhawk> reportEvtSink;
  IReportChannel* reportChannel = nullptr;
  IHostInfo* paramCallbackOwner = nullptr;
  IUnknown* reservedHostObject = nullptr;
  CSettingsCache& settingsCache;
  HostProviders providers;
  Helpers::Timer timers;
  ThreadPool pool;
  // Immutable snapshots, replaced whole on every change, so that a post
  // shares them instead of copying.
  std::shared_ptr<const CustomParams> customParams;
  std::shared_ptr<const ParamCallbacks> paramCallbacks;
  std::mutex stringsLock;
  // Guarded by stringsLock.
  std::set<std::u16string> experimentIdSet;
  std::set<std::u16string> experimentNameSet;
  std::optional<std::u16string> userId;
  std::u16string experimentIds;
  std::optional<std::u16string> businessId;
  std::u16string experimentNames;
  // The state strings of the last post; dropped by every setter above.
  std::shared_ptr<const StateStrings> postedState;
  uint64_t postedLifecycleVersion = 0;  // the lifecycle strings' version postedState was taken at
  AppLifecycle appLifecycle;
  PageTracker tracker;
  UINT_PTR settingsFlushTimerId = 0;
  core::PumpWatch pumpWatch;
  bool toldNoChannel = false;  // the missing channel went to the debug log
  std::atomic<bool> toldWrongThread{false};  // a refused thread went to the debug log
};

#endif
