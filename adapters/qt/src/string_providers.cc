/*
 * Guards each text with its provider's own mutex, so a read on one thread never meets a
 * half-finished Set on another.
 */
#include "string_providers.h"

#include "bstr_text.h"

namespace tallyhawk::qt {

HRESULT TextProvider::GetValue(BSTR* value) {
  if (!value) return E_POINTER;
  std::lock_guard<std::mutex> guard(lock_);
  return text::Write(value, text_);
}

void TextProvider::Set(const QString& text) {
  std::lock_guard<std::mutex> guard(lock_);
  text_ = text;
}

QString WindowList(const QStringList& names) {
  // The leading ";" encloses the first name as well; without names the list is just ";".
  QString list = QStringLiteral(";");
  for (const QString& name : names) {
    if (!name.isEmpty()) list += name + u';';
  }
  return list;
}

Providers& ProcessProviders() {
  static Providers* providers = new Providers;  // outlives the worker thread
  return *providers;
}

}  // namespace tallyhawk::qt
