// The simulator's host: it owns the fake UI and host objects, drives the
// reporter through its public interface and pumps its timers on virtual time.
#include "sim/session.h"

#include "core/tallyhawk.h"
#include "fakehost/fake_iterable.h"
#include "fakehost/text.h"
#include "platform/clock.h"
#include "sim/host_timers.h"
#include "sim/scenario_rules.h"

namespace sim {
namespace {

using fakehost::ScopedBstr;

// Real time the simulator grants the worker to drain; virtual time does
// not pass while it waits, so this only bounds a stuck worker.
constexpr uint32_t kDrainLimitMs = 60000;

// Performs a scenario's actions one at a time while the reporter's worker pool is held, then
// settles each one by letting the worker empty its queue and running the timers due now. Start
// must have returned true before Play, which uses the reporter and its pool unchecked. Wait is the
// only step here that advances the virtual clock. Drain is the one place the worker is let go, and
// so also where events reach the sink and a finished scan becomes the kept picture.
std::string ModelIdOf(const void* context, const IHostElement* element) {
  return static_cast<const UiModel*>(context)->IdOf(element);
}

}  // namespace

// The start time is remembered so that event stamps and scan times count from 0. The clock pointer
// and the stamp callback both point into this object, which is why it cannot be copied.
Session::Session(platform::VirtualClock& clock)
    : clock_(clock),
      timeline_(clock),
      startMs_(clock.NowMs()),
      framework_(fakehost::FakeFramework::Make()) {
  platform::SetClock(&timeline_);
  // Delivery runs on the worker, so events are stamped with its time.
  channel_.SetStamp([this] { return timeline_.NowMs() - startMs_; });
}

bool Session::Start(const std::string& settingsBaseName) {
  reporter_ = Ko_GetTallyhawk();
  if (!reporter_) return false;
  // Every task an action posts waits until the action is done, so the
  // worker's queue order never depends on when it wakes.
  pool_ = &static_cast<CTallyhawk*>(reporter_)->workerPool();
  // Held before anything else touches the reporter, so tasks posted during the set-up below also
  // wait for the first drain.
  pool_->HoldDispatch(true);
  ui_ = UiModel(reporter_);
  settingsName_.Set(settingsBaseName);
  reporter_->SetReportChannel(&channel_);
  reporter_->SetMainWindowListProvider(&mainWindows_);
  reporter_->SetExcludedWindowListProvider(&excludedWindows_);
  reporter_->SetSettingsFileNameProvider(&settingsName_);
  reporter_->SetParamCallbackOwner(&hostInfo_);
  // Attached last: the channel, the providers and the callback owner are in place before the
  // framework can fire anything at the reporter.
  reporter_->AttachHostFramework(framework_.get());
  return true;
}

void Session::Play(const Scenario& scenario, const EventSink& sink, const StopRequested& stop) {
  sink_ = &sink;
  for (const auto& action : scenario.actions) {
    if (sinkGone_ || stop()) break;
    Perform(action);
    Settle();
  }
  // Runs after an early stop too. The Settle that follows delivers what detaching posts, while the
  // sink pointer is still set; it is cleared afterwards because it refers to the caller's
  // argument.
  reporter_->DetachHostFramework(framework_.get());
  Settle();
  sink_ = nullptr;
}

void Session::KeepPicture(std::optional<int64_t> atMs) {
  // A flag of its own, because an empty time is a valid request and means the last scan.
  pictureWanted_ = true;
  pictureAt_ = atMs;
}

void Session::Perform(const Action& action) {
  const VerbRule* rule = FindVerb(action.verb);
  if (!rule || rule->startup) return;
  // Verbs whose rule carries an event kind are handled by that kind alone; the shape matters only
  // for the others.
  if (rule->kind != 0) return PerformHostEvent(action, rule->kind);
  LONG dx = 0, dy = 0, kind = 0;
  switch (rule->shape) {
    case Shape::kDeclare: return ui_.Declare(action);
    case Shape::kSet: return ui_.Set(action);
    case Shape::kScroll:
      ParseInt(action.args[1], &dx);
      ParseInt(action.args[2], &dy);
      return ui_.Scroll(action.args[0], dx, dy);
    case Shape::kWait: return Wait(action.waitMs);
    case Shape::kReport: return Report(action);
    case Shape::kFire:
      ParseInt(action.args[0], &kind);
      framework_->Fire(kind, action.args.size() > 1 ? ui_.Find(action.args[1]) : nullptr);
      return;
    default: return PerformSetup(action);
  }
}

void Session::PerformHostEvent(const Action& action, LONG kind) {
  fakehost::FakeElement* element = action.args.empty() ? nullptr : ui_.Find(action.args[0]);
  // The hidden state changes before the event fires, so whoever handles the event already finds
  // the new state.
  if (action.verb == "show" && element) element->WithHidden(false);
  if (action.verb == "hide" && element) element->WithHidden(true);
  framework_->Fire(kind, element);
}

void Session::PerformSetup(const Action& action) {
  const std::string& verb = action.verb;
  const std::string first = action.args.empty() ? "" : action.args[0];
  if (verb == "remove") ui_.Remove(first);
  if (verb == "rescan") reporter_->RescanNow();
  if (verb == "main-windows") mainWindows_.Set(first);
  if (verb == "excluded-windows") excludedWindows_.Set(first);
  if (verb == "clear-params") reporter_->ClearCustomParams();
  // Here and below the temporary string lives until the end of the statement, so its pointer is
  // good for that one call only.
  if (verb == "user") reporter_->SetUserId(ScopedBstr(first).get());
  if (verb == "business") reporter_->SetBusinessId(ScopedBstr(first).get());
  if (verb == "experiment") reporter_->AddExperimentId(ScopedBstr(first).get());
  if (verb == "experiment-name") reporter_->AddExperimentName(ScopedBstr(first).get());
  if (verb == "param")
    reporter_->SetCustomParam(ScopedBstr(first).get(), ScopedBstr(action.args[1]).get());
  if (verb == "unparam") reporter_->SetCustomParam(ScopedBstr(first).get(), nullptr);
  if (verb == "callback") {
    const auto getter = fakehost::FakeHostInfo::GetterByName(first);
    if (!getter) return;
    // Stays empty when the scenario gives no third word, which keeps "no value" apart from an
    // empty string.
    std::optional<std::string> value;
    if (action.args.size() > 2) value = action.args[2];
    // The answer is stored before the getter is registered, so a call made during registration
    // already finds it.
    hostInfo_.Set(*getter, action.args[1], value);
    reporter_->RegisterParamCallback(ScopedBstr(first).get(), *getter);
  }
  if (verb == "defaults") {
    for (const auto& [key, text] : action.props) {
      LONG policy = 0;
      ParseInt(text, &policy);
      if (key == "click") reporter_->SetDefaultClickPolicy(policy);
      if (key == "exposure") reporter_->SetDefaultExposurePolicy(policy);
      if (key == "exposure-end") reporter_->SetDefaultExposureEndPolicy(policy);
    }
  }
}

void Session::Report(const Action& action) {
  fakehost::FakeIterable params(action.props);
  reporter_->ReportElementEvent(ScopedBstr(action.args[0]).get(), &params);
}

// Hops from timer to timer instead of jumping to the end, so each timer runs at its own time. With
// a timer repeating every 40 ms, Wait(100) advances 40, 40 and then the remaining 20.
void Session::Wait(uint32_t ms) {
  uint64_t remaining = ms;
  for (;;) {
    const int32_t delay = NextTimerDelay();
    // A negative delay means no timer is pending. A timer due exactly at the end of the wait still
    // runs here, since only a longer delay breaks off.
    if (delay < 0 || static_cast<uint64_t>(delay) > remaining) break;
    clock_.Advance(static_cast<uint32_t>(delay));
    remaining -= static_cast<uint64_t>(delay);
    RunDueTimers();
    Drain();
  }
  clock_.Advance(static_cast<uint32_t>(remaining));
}

void Session::Settle() {
  Drain();
  // A timer may post work and the worker may arm timers, so both repeat until nothing is due at
  // the present moment.
  while (NextTimerDelay() == 0) {
    RunDueTimers();
    Drain();
  }
}

void Session::Drain() {
  // Done while the worker is still held, because its events are stamped from this timeline.
  timeline_.CatchUp();
  pool_->HoldDispatch(false);
  reporter_->WaitForDelivery(kDrainLimitMs);
  pool_->HoldDispatch(true);
  std::optional<ScanRecord> scan;
  const int scans = ScanCount();
  // Several scans within one drain give a single record, taken from the state after the last of
  // them.
  if (scans != scansSeen_) {
    scansSeen_ = scans;
    if (pictureWanted_) scan = RecordScan();
  }
  const auto events = channel_.TakeNew();
  // With a time of 500 and scans at 400, 600 and 900, the one at 600 is kept and never replaced;
  // without a time each scan replaces the one before, leaving 900.
  if (scan && (pictureAt_ ? !picture_ && scan->atMs >= *pictureAt_ : true)) {
    scan->events = events;
    picture_ = std::move(scan);
  }
  // Once the sink has refused, it is not called again: later events are still taken from the
  // channel but dropped, and Play stops before the next action.
  if (sink_ && !sinkGone_ && !events.empty()) sinkGone_ = !(*sink_)(events);
}

ScanRecord Session::RecordScan() {
  ScanRecord scan;
  scan.atMs = clock_.NowMs() - startMs_;
  std::vector<fakehost::FakeElement*> registered;
  IReportWindowMgr* windows = Ko_GetReportWindowMgr();
  IHostElement* window = nullptr;
  for (LONG i = 0; windows && windows->GetWindowAt(i, &window) == S_OK; ++i) {
    // Maps the reporter's window back to the model's own element by id; windows the model does not
    // know are left out of the record.
    if (auto* mine = ui_.Find(ui_.IdOf(window))) {
      registered.push_back(mine);
      scan.windows.push_back(ui_.IdOf(window));
    }
    if (window) window->Release();
    // Cleared so that a pointer already released cannot be released again in the next round.
    window = nullptr;
  }
  scan.views = ClassifyWindows(registered, &ui_, &ModelIdOf);
  // The earlier views move out before the new ones are stored; the other way round, a scan would
  // be compared with itself. The first recorded scan has no previous views.
  scan.previous = std::move(lastViews_);
  lastViews_ = scan.views;
  return scan;
}

// A scan asks every registered window whether it is hidden; nothing else
// asks a window that, so the count of those calls counts scans.
int Session::ScanCount() const {
  int calls = 0;
  for (const auto* window : ui_.Windows()) calls += window->Calls("GetHidden");
  return calls;
}

}  // namespace sim
