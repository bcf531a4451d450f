// Construction, timers, host events and posting of the reporter.
#include "core/tallyhawk.h"

#include <memory>
#include <string>
#include <utility>

#include "core/com_guard.h"
#include "core/launch_events.h"
#include "core/report_task.h"
#include "platform/clock.h"
#include "platform/debug_log.h"

// Members are built in the order the header declares them, so appLifecycle exists before tracker.
// Its callback captures this and reaches tracker through it, and may therefore run only after the
// tracker has been built.
CTallyhawk::CTallyhawk(IReportWindowMgr& windows, CSettingsCache& settings,
                       tracking::ProcessState& trackingState)
    : reportEvtSink(CJWZRReportEvtPtr<CTallyhawk>::Create(this)),
      settingsCache(settings),
      customParams(std::make_shared<const CustomParams>()),
      paramCallbacks(std::make_shared<const ParamCallbacks>()),
      appLifecycle(*this, providers, trackingState, [this] { tracker.ArmRescanTimer(); }),
      tracker(*this, *this, appLifecycle, windows, trackingState) {
  // Bound in the body, when every member exists, because OnHostEvent goes straight to pumpWatch
  // and tracker.
  reportEvtSink.Bind(&CTallyhawk::OnHostEvent);
  // If no timer can be set, the id stays 0 and construction still succeeds; this class then
  // flushes only in DetachHostFramework.
  if (settingsFlushTimerId == 0) settingsFlushTimerId = ArmTimer(kSettingsFlushPeriodMs);
}

// The body runs before any member is destroyed, so the timers are gone before the tracker their
// callback uses.
CTallyhawk::~CTallyhawk() { timers.KillAll(); }

bool CTallyhawk::WrongThread(const char* operation) {
  if (OnUiThread()) return false;
  // exchange returns the previous value, so when several threads are refused at once, just one
  // writes the message.
  if (!toldWrongThread.exchange(true))
    platform::debug_log::Once("wrong-thread",
                              std::string("tallyhawk: ") + operation +
                                  " was called off the UI thread (the thread that first called "
                                  "Ko_GetTallyhawk) and refused with RPC_E_WRONG_THREAD. Call it "
                                  "on the UI thread; only SetUserId, AddExperimentId, SetBusinessId, "
                                  "AddExperimentName and WaitForDelivery take any thread.");
  return true;
}

HRESULT CTallyhawk::OnHostEvent(LONG kind, IUnknown* object, LONG, LONG) {
  if (WrongThread("OnZRReport")) return RPC_E_WRONG_THREAD;
  // Host events can arrive although the loop runs no timers, which makes them a place to notice
  // the stall.
  if (pumpWatch.Watching()) pumpWatch.Check(platform::GetClock().CoarseTickCount());
  return core::GuardedCall([&] { return tracker.OnHostEvent(kind, object); });
}

void CTallyhawk::OnTimer(UINT_PTR id, UINT_PTR) {
  pumpWatch.Pumped();
  core::GuardedCall([&] {
    // The tracker is offered the id first; the flush timer is considered only when the tracker
    // does not claim it.
    if (!tracker.OnTimer(id) && id == settingsFlushTimerId) FlushSettings();
    return S_OK;
  });
}

void CTallyhawk::FlushSettings() noexcept {
  core::GuardedCall([this] {
    settingsCache.Flush();
    return S_OK;
  });
}

std::shared_ptr<const StateStrings> CTallyhawk::CurrentState() {
  std::lock_guard<std::mutex> guard(stringsLock);
  // Setters drop postedState themselves, whereas lifecycle changes show only in the version
  // number, so both are tested. Two posts with no change between them share one object.
  if (!postedState || postedLifecycleVersion != appLifecycle.stringsVersion()) {
    postedState = std::make_shared<const StateStrings>(
        StateStrings{userId, experimentIds, businessId, experimentNames, appLifecycle.coldStartStamp(),
                     appLifecycle.warmStartStamp(), appLifecycle.sessionId()});
    // Recorded only after the new strings exist, so a failed allocation leaves the old version and
    // the next call builds again.
    postedLifecycleVersion = appLifecycle.stringsVersion();
  }
  return postedState;
}

UINT_PTR CTallyhawk::ArmTimer(uint32_t periodMs) {
  const UINT_PTR id = timers.Set(periodMs, this, &CTallyhawk::OnTimer);
  // Armed at tick 10000, the 1000 ms rescan timer is due at 11000, and the watch reports from tick
  // 16000 if no timer has run.
  if (id != 0) pumpWatch.Armed(platform::GetClock().TickCount() + periodMs);
  return id;
}

uintptr_t CTallyhawk::StartRescanTimer() { return ArmTimer(1000); }

void CTallyhawk::StopRescanTimer(uintptr_t id) { timers.Kill(id); }

void CTallyhawk::PostEvent(const std::optional<std::u16string>& eventName, const ElementView& info) {
  if (pumpWatch.Watching()) pumpWatch.Check(platform::GetClock().CoarseTickCount());
  if (!reportChannel && !toldNoChannel) {
    toldNoChannel = true;
    platform::debug_log::Once("no-report-channel",
                              "tallyhawk: an event was posted with no report channel set, so "
                              "it is composed and dropped. Call SetReportChannel before "
                              "AttachHostFramework; events posted before it are lost.");
  }
  if (!pool.isRunning()) pool.start();
  // Built in place inside the pool's callable: one allocation per queued event.
  ReportTask task;
  task.channel = reportChannel;
  task.settingsFileNameProvider = providers.settingsFileNameProvider;
  task.settings = &settingsCache;
  task.paramCallbackOwner = paramCallbackOwner;
  task.customParams = customParams;
  task.paramCallbacks = paramCallbacks;
  task.eventName = eventName;
  task.info = info;
  task.context = tracker.Snapshot();
  // This call uses up the first "zr_appin", so it must be made exactly once per post.
  task.delayed = IsLaunchEvent(eventName);
  task.state = CurrentState();
  // Only launch events are counted: "zr_vst" as the first gets 1500 ms and a later "zr_act" 50 ms,
  // however many ordinary events come between.
  if (task.delayed) task.delayMs = NextLaunchDelayMs();
  pool.addTask(PostedReport{std::move(task)});
}
