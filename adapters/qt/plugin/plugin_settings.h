// What the generic plugin reads from the environment, so that a program
// can be tracked without being changed:
//   TALLYHAWK_QT_OUTPUT            a file that receives one JSON line per
//                                  event, or "inspect" for the inspection tool
//   TALLYHAWK_QT_MAIN_WINDOWS      window names that count as main windows,
//   TALLYHAWK_QT_EXCLUDED_WINDOWS  and that are excluded (separated by ","
//                                  or ";")
//   TALLYHAWK_QT_IDS=objectName    the objectName approximation of ids
//   TALLYHAWK_QT_TICK_MS           period of the tick (default 2000, 0 none)
//   TALLYHAWK_QT_SETTINGS          base name of the reporter's settings file
//   TALLYHAWK_QT_MEASURE=N         time N scans every
//                                  TALLYHAWK_QT_MEASURE_AFTER_MS (default
//                                  2000; 0: once) of the event loop, and
//                                  write them, and at quit the GUI-thread
//                                  costs, as JSON lines
#ifndef TALLYHAWK_QT_PLUGIN_SETTINGS_H
#define TALLYHAWK_QT_PLUGIN_SETTINGS_H

#include <QString>

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace tallyhawk::qt::plugin {

struct Settings {
  Options options;
  QString output;
  int measuredScans = 0;
  int measureAfterMs = 2000;
};

// Unset or malformed values keep their defaults.
Settings FromEnvironment();

}  // namespace tallyhawk::qt::plugin

#endif
