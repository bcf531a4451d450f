// The string providers the adapter registers with the reporter: the main
// and excluded window lists and the settings file's base name. The reporter
// keeps them without a reference and asks for the settings name on its
// worker thread, so they live for the whole process and guard their text.
#ifndef TALLYHAWK_QT_STRING_PROVIDERS_H
#define TALLYHAWK_QT_STRING_PROVIDERS_H

#include <QString>
#include <QStringList>
#include <mutex>

#include "tallyhawk/host.h"

namespace tallyhawk::qt {

class TextProvider final : public IStringProvider {
 public:
  // Fills `value` with the current text; E_POINTER for null.
  HRESULT STDMETHODCALLTYPE GetValue(BSTR* value) override;
  void Set(const QString& text);

 private:
  std::mutex lock_;
  QString text_;  // guarded by lock_
};

// ";a;b;" for {"a", "b"}: the reporter's list form, which finds a name by
// the text ";name;". Empty names are left out.
QString WindowList(const QStringList& names);

struct Providers {
  TextProvider mainWindows;
  TextProvider excludedWindows;
  TextProvider settingsName;
};

// The process's providers, created on first use and never destroyed.
Providers& ProcessProviders();

}  // namespace tallyhawk::qt

#endif
