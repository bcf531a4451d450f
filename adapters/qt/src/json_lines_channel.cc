#include <QJsonDocument>
#include <QJsonObject>

#include "bstr_text.h"
#include "iterable_pairs.h"
#include "tallyhawk/qt/channels.h"

namespace tallyhawk::qt {

JsonLinesChannel::JsonLinesChannel(const QString& path) : file_(path) {
  file_.open(QIODevice::Append | QIODevice::WriteOnly);
}

bool JsonLinesChannel::isOpen() {
  std::lock_guard<std::mutex> guard(lock_);
  return file_.isOpen();
}

void JsonLinesChannel::writeLine(const QByteArray& line) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_.isOpen()) return;
  file_.write(line + '\n');
  file_.flush();
}

HRESULT JsonLinesChannel::Report(BSTR eventName, IIterable* params, LONG) {
  QJsonObject values;
  for (const auto& [key, value] : Pairs(params)) {
    values.insert(QString::fromUtf8(key), QString::fromUtf8(value));
  }
  QJsonObject line;
  line.insert(QStringLiteral("event"), text::FromBstr(eventName));
  line.insert(QStringLiteral("params"), values);
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_.isOpen()) return E_FAIL;
  file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
  file_.flush();
  return S_OK;
}

}  // namespace tallyhawk::qt
