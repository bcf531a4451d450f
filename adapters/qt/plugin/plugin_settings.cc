/*
 * Builds the plugin's Settings from environment variables. FromEnvironment starts with a
 * default-constructed Settings and overwrites its fields, splitting lists through Names and
 * checking numbers through NonNegative. No value is cached, so each call reads the environment
 * anew.
 */
#include "plugin_settings.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace tallyhawk::qt::plugin {
namespace {

QStringList Names(const char* variable) {
  // Empty parts are dropped: "a,,b;" gives "a" and "b", and an unset variable gives an empty list.
  static const QRegularExpression separators(QStringLiteral("[,;]"));
  return qEnvironmentVariable(variable).split(separators, Qt::SkipEmptyParts);
}

int NonNegative(const char* variable, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariable(variable).toInt(&ok);
  // toInt fails on empty, non-numeric or overflowing text; "0" is kept, while "-5" gives the
  // fallback.
  return ok && value >= 0 ? value : fallback;
}

}  // namespace

Settings FromEnvironment() {
  Settings settings;
  settings.options.mainWindows = Names("TALLYHAWK_QT_MAIN_WINDOWS");
  settings.options.excludedWindows = Names("TALLYHAWK_QT_EXCLUDED_WINDOWS");
  settings.options.settingsName = qEnvironmentVariable("TALLYHAWK_QT_SETTINGS");
  settings.options.tickIntervalMs = NonNegative("TALLYHAWK_QT_TICK_MS", settings.options.tickIntervalMs);
  settings.options.idsFromObjectNames =
      qEnvironmentVariable("TALLYHAWK_QT_IDS").compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0;
  settings.output = qEnvironmentVariable("TALLYHAWK_QT_OUTPUT");
  settings.measuredScans = NonNegative("TALLYHAWK_QT_MEASURE", 0);
  settings.measureAfterMs = NonNegative("TALLYHAWK_QT_MEASURE_AFTER_MS", settings.measureAfterMs);
  return settings;
}

}  // namespace tallyhawk::qt::plugin
