// Origin visits, visits, activation, app in and app out from host windows
// shown and hidden. Windows count by name: every window with one name is one
// window. Runs on the host's UI thread only and takes no lock.
#include "tracking/app_lifecycle.h"

#include <optional>
#include <utility>

#include "platform/bstr.h"
#include "platform/clock.h"
#include "tracking/app_settings.h"
#include "tracking/event_codes.h"
#include "tracking/session_ids.h"
#include "tracking/window_lists.h"

namespace {

int64_t Now() { return platform::GetClock().NowMs(); }

// The name of a host window, or empty when the object is null, refuses
// IHostElement or has no name. The element reference is released here.
std::u16string WindowName(IUnknown* object) {
  if (!object) return {};
  IHostElement* element = nullptr;
  const HRESULT hr = object->QueryInterface(IID_IHostElement, reinterpret_cast<void**>(&element));
  if (FAILED(hr) || !element) return {};
  platform::BstrHolder name;
  element->GetName(name.Out());
  element->Release();
  return name.ValueOrEmpty();
}

ElementInfo WindowInfo(const std::u16string& name) {
  ElementInfo info;
  info.windowName = name;
  return info;
}

}  // namespace

struct AppLifecycle::Impl {
  Impl(EventPoster& poster, const HostProviders& providers, tracking::ProcessState& process,
       std::function<void()> armRescanTimer)
      : poster(poster), providers(providers), process(process),
        armRescanTimer(std::move(armRescanTimer)) {}

  EventPoster& poster;
  const HostProviders& providers;  // the reporter's record; read at every use
  tracking::ProcessState& process;
  std::function<void()> armRescanTimer;

  std::set<std::u16string> shownMainWindows;
  std::set<std::u16string> visitedWindows;
  std::set<std::u16string> originVisitedWindows;
  std::map<std::u16string, int64_t> visitTimes;
  std::map<std::u16string, int64_t> originVisitTimes;
  int64_t appInTime = 0;

  std::u16string coldStartStamp;
  std::u16string warmStartStamp;
  std::u16string sessionId;
  uint64_t stringsVersion = 0;  // moves whenever the three strings above may change

  bool IsMainWindow(const std::u16string& name) const {
    return window_lists::ProviderListsName(providers.mainWindowListProvider, name);
  }
  bool IsExcludedWindow(const std::u16string& name) const {
    return window_lists::ProviderListsName(providers.excludedWindowListProvider, name);
  }
  bool IsShown(const std::u16string& name) const { return shownMainWindows.count(name) != 0; }

  // Whether the name's last visit (or hide) in `times` lies more than the
  // visit interval back; no entry counts as time 0.
  bool IntervalElapsed(const std::map<std::u16string, int64_t>& times, const std::u16string& name) {
    const auto found = times.find(name);
    const int64_t stored = found == times.end() ? 0 : found->second;
    const int32_t minutes =
        app_lifecycle::VisitIntervalMinutes(process, providers.settingsFileNameProvider);
    return app_lifecycle::IsIntervalElapsed(Now(), stored, minutes);
  }

  void Post(int code, const ElementInfo& info) { poster.PostEvent(EventCodeName(code), info); }

  void ReportOriginVisit(const std::u16string& name);
  void ReportVisit(const std::u16string& name);
  void ReportActivation(const std::u16string& name);
  void ReportAppIn(const std::u16string& name);
  void ReportAppOut(const std::u16string& name);
};

void AppLifecycle::Impl::ReportOriginVisit(const std::u16string& name) {
  if (!IsMainWindow(name)) return;
  if (originVisitedWindows.insert(name).second) {
    originVisitTimes[name] = Now();
    Post(kOriginVisit, ElementInfo{});
    return;
  }
  if (IntervalElapsed(originVisitTimes, name) && !IsShown(name)) {
    originVisitTimes[name] = Now();
    Post(kOriginVisit, ElementInfo{});
  }
}

void AppLifecycle::Impl::ReportVisit(const std::u16string& name) {
  if (!IsMainWindow(name) || IsExcludedWindow(name)) return;
  if (visitedWindows.insert(name).second) {
    visitTimes[name] = Now();
    Post(kVisit, WindowInfo(name));
    return;
  }
  if (IntervalElapsed(visitTimes, name) && !IsShown(name)) {
    visitTimes[name] = Now();
    Post(kVisit, WindowInfo(name));
  }
}

void AppLifecycle::Impl::ReportActivation(const std::u16string& name) {
  if (!process.activationPending) return;
  if (!app_lifecycle::CheckFirstRun(providers.settingsFileNameProvider)) return;
  // The install flag is written by now: an excluded first window uses up
  // the installation's activation.
  if (IsExcludedWindow(name)) return;
  process.activationPending = false;
  Post(kActivation, WindowInfo(name));
}

void AppLifecycle::Impl::ReportAppIn(const std::u16string& name) {
  if (IsShown(name)) return;
  if (IsMainWindow(name)) {
    ++stringsVersion;
    session_ids::StampStart(process, coldStartStamp, warmStartStamp);
    if (shownMainWindows.empty()) {
      sessionId = session_ids::MakeSessionId();
      appInTime = Now();
      Post(kAppIn, WindowInfo(name));
    }
    shownMainWindows.insert(name);
  }
  if (armRescanTimer) armRescanTimer();
}

void AppLifecycle::Impl::ReportAppOut(const std::u16string& name) {
  if (!IsMainWindow(name)) return;
  const int64_t now = Now();
  visitTimes[name] = now;
  originVisitTimes[name] = now;
  if (shownMainWindows.erase(name) == 0) return;
  if (shownMainWindows.empty()) {
    ElementInfo info = WindowInfo(name);
    info.appStayMs =
        static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(appInTime));
    Post(kAppOut, info);
  }
  if (armRescanTimer) armRescanTimer();
}

AppLifecycle::AppLifecycle(EventPoster& poster, const HostProviders& providers,
                           tracking::ProcessState& process, std::function<void()> armRescanTimer)
    : impl_(std::make_shared<Impl>(poster, providers, process, std::move(armRescanTimer))) {}

void AppLifecycle::OnWindowShown(IUnknown* object) {
  const std::u16string name = WindowName(object);
  if (name.empty()) return;
  impl_->ReportOriginVisit(name);
  impl_->ReportVisit(name);
  impl_->ReportActivation(name);
  impl_->ReportAppIn(name);
}

void AppLifecycle::OnWindowHidden(IUnknown* object) {
  const std::u16string name = WindowName(object);
  if (name.empty()) return;
  impl_->ReportAppOut(name);
}

const std::u16string& AppLifecycle::coldStartStamp() const { return impl_->coldStartStamp; }
const std::u16string& AppLifecycle::warmStartStamp() const { return impl_->warmStartStamp; }
const std::u16string& AppLifecycle::sessionId() const { return impl_->sessionId; }
uint64_t AppLifecycle::stringsVersion() const { return impl_->stringsVersion; }
