// attach() and detach(): one attachment per process, owned by the
// application object, holding the registry, the bridge, the tick timer and
// the notifier that runs the reporter's timers in the event loop.
#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "cost_meter.h"
#include "event_bridge.h"
#include "host_framework.h"
#include "registry.h"
#include "string_providers.h"
#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt {
namespace {

// How often the reporter's timers are polled when the thread has no timer
// descriptor to watch.
constexpr int kTimerPollMs = 50;

void RunTimers() {
  cost_meter::Span span(true);
  Ko_RunDueTimers();
}

class Attachment : public QObject {
 public:
  Attachment(QApplication* app, ITallyhawk* reporter, const Options& options)
      : QObject(app), reporter_(reporter), framework_(new HostFramework) {
    registry_ = new Registry(options, this);
    bridge_ = new EventBridge(registry_, framework_, this);
    reporter_->AttachHostFramework(framework_);
    app->installEventFilter(bridge_);
    StartTimers(options.tickIntervalMs);
    // Connected to the application, so detaching may delete this object.
    connect(app, &QCoreApplication::aboutToQuit, app, [] { detach(); });
    // A program may show its first window before its event loop runs, and
    // before this attachment; those windows are picked up now, and once
    // more when the event loop starts.
    bridge_->AdoptShownWindows();
    QTimer::singleShot(0, bridge_, [this] { bridge_->AdoptShownWindows(); });
  }

  ~Attachment() override {
    delete bridge_;  // it uses the registry until it is gone
    delete registry_;
    framework_->Release();
  }

  void Detach(uint32_t limitMs) {
    qApp->removeEventFilter(bridge_);
    bridge_->ReleaseWindows();
    reporter_->DetachHostFramework(framework_);
    reporter_->WaitForDelivery(limitMs);
  }

 private:
  void StartTimers(int tickIntervalMs) {
    if (tickIntervalMs > 0) {
      auto* tick = new QTimer(this);
      connect(tick, &QTimer::timeout, this,
              [this] { framework_->Fire(TALLYHAWK_EVENT_TICK, nullptr); });
      tick->start(tickIntervalMs);
    }
    const int fd = Ko_TimerFd();
    if (fd >= 0) {
      auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(notifier, &QSocketNotifier::activated, this, [] { RunTimers(); });
    } else {
      auto* poll = new QTimer(this);
      connect(poll, &QTimer::timeout, this, [] { RunTimers(); });
      poll->start(kTimerPollMs);
    }
  }

  ITallyhawk* reporter_;
  HostFramework* framework_;  // one reference
  Registry* registry_;
  EventBridge* bridge_;
};

QPointer<Attachment>& Current() {
  static QPointer<Attachment> current;
  return current;
}

// False, with nothing changed, when the reporter's UI thread is another
// thread (one that called Ko_GetTallyhawk first): the reporter then refuses
// every call from this one.
bool ConfigureReporter(ITallyhawk* reporter, const Options& options) {
  Providers& providers = ProcessProviders();
  if (reporter->SetMainWindowListProvider(&providers.mainWindows) == RPC_E_WRONG_THREAD) return false;
  providers.mainWindows.Set(WindowList(options.mainWindows));
  providers.excludedWindows.Set(WindowList(options.excludedWindows));
  reporter->SetExcludedWindowListProvider(&providers.excludedWindows);
  if (!options.settingsName.isEmpty()) {
    providers.settingsName.Set(options.settingsName);
    reporter->SetSettingsFileNameProvider(&providers.settingsName);
  }
  if (options.channel) reporter->SetReportChannel(options.channel);
  return true;
}

}  // namespace

bool attach(QApplication* app, const Options& options) {
  // The reporter's timers belong to the thread that first asks for it, and
  // widgets live on the application's thread: only that thread may attach,
  // and only when it is the reporter's too.
  if (!app || Current() || QThread::currentThread() != app->thread()) return false;
  ITallyhawk* reporter = Ko_GetTallyhawk();
  if (!reporter || !ConfigureReporter(reporter, options)) return false;
  // An application destroyed without running its event loop to the end
  // never says aboutToQuit; its destructor runs the post routines first.
  static bool routineAdded = false;
  if (!routineAdded) {
    qAddPostRoutine([] { detach(); });
    routineAdded = true;
  }
  Current() = new Attachment(app, reporter, options);
  return true;
}

void detach(uint32_t limitMs) {
  Attachment* attachment = Current().data();
  if (!attachment || QThread::currentThread() != attachment->thread()) return;
  Current() = nullptr;
  attachment->Detach(limitMs);
  delete attachment;
}

}  // namespace tallyhawk::qt
