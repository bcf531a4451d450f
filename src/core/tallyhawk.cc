// Construction, timers, host events and posting of the reporter.
#include "core/tallyhawk.h"

#include <memory>
#include <utility>

#include "core/com_guard.h"
#include "core/launch_events.h"
#include "core/report_task.h"
#include "host/settings_cache.h"

CTallyhawk::CTallyhawk()
    : reportEvtSink(CJWZRReportEvtPtr<CTallyhawk>::Create(this)),
      customParams(std::make_shared<const CustomParams>()),
      paramCallbacks(std::make_shared<const ParamCallbacks>()),
      appLifecycle(*this, providers, [this] { tracker.ArmRescanTimer(); }),
      tracker(*this, *this, appLifecycle) {
  reportEvtSink.Bind(&CTallyhawk::OnHostEvent);
  if (settingsFlushTimerId == 0)
    settingsFlushTimerId = timers.Set(kSettingsFlushPeriodMs, this, &CTallyhawk::OnTimer);
}

CTallyhawk::~CTallyhawk() { timers.KillAll(); }

HRESULT CTallyhawk::OnHostEvent(LONG kind, IUnknown* object, LONG, LONG) {
  return core::GuardedCall([&] { return tracker.OnHostEvent(kind, object); });
}

void CTallyhawk::OnTimer(UINT_PTR id, UINT_PTR) {
  core::GuardedCall([&] {
    if (!tracker.OnTimer(id) && id == settingsFlushTimerId) FlushSettings();
    return S_OK;
  });
}

void CTallyhawk::FlushSettings() noexcept {
  core::GuardedCall([] {
    CSettingsCache::GetInstance().Flush();
    return S_OK;
  });
}

std::shared_ptr<const ContextSnapshot> CTallyhawk::CurrentContext() {
  const ContextRecords& records = std::as_const(tracker).records();
  if (!postedContext || postedContextVersion != records.version) {
    postedContext = std::make_shared<const ContextSnapshot>(
        ContextSnapshot{records.clickPage, records.refPage, records.creationPage,
                        records.creationElement, records.lastClickElement});
    postedContextVersion = records.version;
  }
  return postedContext;
}

std::shared_ptr<const StateStrings> CTallyhawk::CurrentState() {
  std::lock_guard<std::mutex> guard(stringsLock);
  if (!postedState || postedLifecycleVersion != appLifecycle.stringsVersion()) {
    postedState = std::make_shared<const StateStrings>(
        StateStrings{userId, experimentIds, businessId, experimentNames, appLifecycle.coldStartStamp(),
                     appLifecycle.warmStartStamp(), appLifecycle.sessionId()});
    postedLifecycleVersion = appLifecycle.stringsVersion();
  }
  return postedState;
}

uintptr_t CTallyhawk::Start() { return timers.Set(1000, this, &CTallyhawk::OnTimer); }

void CTallyhawk::Stop(uintptr_t id) { timers.Kill(id); }

void CTallyhawk::PostEvent(const std::optional<std::u16string>& eventName, const ElementInfo& info) {
  if (!pool.isRunning()) pool.start();
  // Built in place inside the pool's callable: one allocation per queued event.
  ReportTask task;
  task.channel = reportChannel;
  task.settingsFileNameProvider = providers.settingsFileNameProvider;
  task.paramCallbackOwner = paramCallbackOwner;
  task.customParams = customParams;
  task.paramCallbacks = paramCallbacks;
  task.eventName = eventName;
  task.info = info;
  task.context = CurrentContext();
  task.delayed = IsLaunchEvent(eventName);
  task.state = CurrentState();
  if (task.delayed) task.delayMs = NextLaunchDelayMs();
  pool.addTask([t = std::move(task)]() mutable { RunReportTask(t); });
}
