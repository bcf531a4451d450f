#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "bstr_text.h"
#include "iterable_pairs.h"
#include "tallyhawk/qt/channels.h"

namespace tallyhawk::qt {

// Opened without blocking, so a pipe nobody reads fails at once instead of
// holding the program at its start; writes then block as usual, on the
// reporter's worker thread.
JsonLinesChannel::JsonLinesChannel(const QString& path) {
  const int fd = open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!file_.open(fd, QIODevice::Append | QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) close(fd);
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
