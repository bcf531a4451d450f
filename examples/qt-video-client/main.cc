// The example Qt video client. Every event the reporter delivers is written
// as one JSON line to standard output, or to the file after --events.
//
//   qt-video-client [--events FILE]
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include "tallyhawk/qt/channels.h"
#include "tallyhawk/qt/tallyhawk_qt.h"
#include "video_client.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString events = QStringLiteral("/dev/stdout");
  const QStringList arguments = app.arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--events"));
  if (at >= 0 && at + 1 < arguments.size()) events = arguments[at + 1];

  // Lives as long as the process: the reporter delivers until the end.
  auto* channel = new tallyhawk::qt::JsonLinesChannel(events);
  tallyhawk::qt::Options options;
  options.mainWindows = {QStringLiteral("main")};
  options.settingsName = QStringLiteral("qt-video-client");
  options.channel = channel;
  tallyhawk::qt::attach(&app, options);

  video_client::ClientWindow window;
  auto* quit = new QShortcut(QKeySequence::Quit, &window);
  QObject::connect(quit, &QShortcut::activated, &app, &QApplication::quit);
  window.show();
  return app.exec();
}
