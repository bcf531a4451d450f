// The generic plugin: loaded by any Qt program with "-plugin tallyhawk" or
// QT_QPA_GENERIC_PLUGINS=tallyhawk, it attaches the adapter with settings
// from the environment (plugin_settings.h). Qt creates it while the
// application object is being built, before any window exists; windows the
// program shows before its event loop runs are picked up when it starts.
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "plugin_settings.h"
#include "tallyhawk/qt/channels.h"

namespace tallyhawk::qt::plugin {
namespace {

// The channels live as long as the process: the reporter's worker may
// deliver until the very end.
JsonLinesChannel* jsonChannel = nullptr;
InspectionChannel* inspectionChannel = nullptr;

IReportChannel* ChannelFor(const QString& output) {
  if (output.isEmpty()) return nullptr;
  if (output == QLatin1String("inspect")) {
    if (!inspectionChannel) inspectionChannel = new InspectionChannel;
    return inspectionChannel;
  }
  if (!jsonChannel) jsonChannel = new JsonLinesChannel(output);
  return jsonChannel->isOpen() ? jsonChannel : nullptr;
}

void WriteLine(const char* name, const QJsonObject& values) {
  if (!jsonChannel) return;
  jsonChannel->writeLine(QJsonDocument(QJsonObject{{QLatin1String(name), values}})
                             .toJson(QJsonDocument::Compact));
}

// Times `count` scans of the program's windows as they are now and writes
// them as one JSON line: {"stats": {...}}.
void MeasureScans(int count) {
  ITallyhawk* reporter = Ko_GetTallyhawk();
  if (!reporter || count <= 0) return;
  std::vector<qint64> scans;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer clock;
    clock.start();
    reporter->RescanNow();
    scans.push_back(clock.nsecsElapsed());
  }
  std::sort(scans.begin(), scans.end());
  qint64 visibleWindows = 0;
  for (const QWidget* window : QApplication::topLevelWidgets()) visibleWindows += window->isVisible();
  WriteLine("stats", {
                         {QStringLiteral("scans"), count},
                         {QStringLiteral("scan_ns_min"), scans.front()},
                         {QStringLiteral("scan_ns_median"), scans[scans.size() / 2]},
                         {QStringLiteral("scan_ns_max"), scans.back()},
                         {QStringLiteral("visible_windows"), visibleWindows},
                         {QStringLiteral("widgets"), static_cast<qint64>(QApplication::allWidgets().size())},
                     });
}

// The adapter's GUI-thread costs so far, as {"costs": {...}}.
void WriteCosts() {
  const Costs spent = costs();
  WriteLine("costs", {
                         {QStringLiteral("host_event_ns"), spent.hostEventNs},
                         {QStringLiteral("host_events"), static_cast<qint64>(spent.hostEvents)},
                         {QStringLiteral("timer_ns"), spent.timerNs},
                         {QStringLiteral("timer_runs"), static_cast<qint64>(spent.timerRuns)},
                         {QStringLiteral("longest_timer_ns"), spent.longestTimerNs},
                     });
}

class Session : public QObject {
 public:
  explicit Session(const Settings& settings) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;  // not a Widgets program: nothing to track
    Options options = settings.options;
    options.channel = ChannelFor(settings.output);
    const int measured = settings.measuredScans;
    if (measured > 0) {
      // While the program runs with its windows up, not at quit, when many
      // programs have closed them already. Measured again each period, so
      // a program that is slow to show its windows on a loaded machine
      // still gets a measurement of them; the last line counts.
      auto* measure = new QTimer(this);
      connect(measure, &QTimer::timeout, this, [measured] { MeasureScans(measured); });
      measure->setSingleShot(settings.measureAfterMs == 0);
      measure->start(settings.measureAfterMs);
      // Connected before attach() connects its own detach, so it runs first.
      connect(app, &QCoreApplication::aboutToQuit, this, [] { WriteCosts(); });
    }
    attach(app, options);
  }
};

class TallyhawkPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "tallyhawk.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    if (key.compare(QLatin1String("tallyhawk"), Qt::CaseInsensitive) != 0) return nullptr;
    return new Session(FromEnvironment());
  }
};

}  // namespace
}  // namespace tallyhawk::qt::plugin

#include "plugin.moc"
