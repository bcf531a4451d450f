// A minimal Qt host: links the installed tallyhawk-qt, shows a main window
// with one page and one tile, scans it once and quits.
//   qt-consumer EVENTS       attaches the adapter itself, events to EVENTS
//   qt-consumer --by-plugin  leaves attaching to the generic plugin
#include <tallyhawk/qt/channels.h>
#include <tallyhawk/qt/tallyhawk_qt.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 2) return 2;
  const bool byPlugin = arguments[1] == QLatin1String("--by-plugin");
  if (!byPlugin) {
    // Lives as long as the process: the reporter delivers until the end.
    auto* channel = new tallyhawk::qt::JsonLinesChannel(arguments[1]);
    if (!channel->isOpen()) return 3;
    tallyhawk::qt::Options options;
    options.mainWindows = {QStringLiteral("main")};
    options.channel = channel;
    if (!tallyhawk::qt::attach(&app, options)) return 4;
  }

  QWidget window;
  window.setObjectName(QStringLiteral("main"));
  auto* page = new QWidget(&window);
  tallyhawk::qt::setPageId(page, QStringLiteral("home"));
  auto* tile = new QLabel(QStringLiteral("tile"), page);
  tallyhawk::qt::setElementId(tile, QStringLiteral("tile"));
  (new QVBoxLayout(page))->addWidget(tile);
  (new QVBoxLayout(&window))->addWidget(page);
  window.resize(320, 200);
  window.show();
  // Once the window is up: one scan now rather than the reporter's next
  // armed one, then quit.
  QTimer::singleShot(0, &app, [&app] {
    if (ITallyhawk* reporter = Ko_GetTallyhawk()) reporter->RescanNow();
    app.quit();
  });
  return app.exec();
}
