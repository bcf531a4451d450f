// Ready report channels for hosts that have no channel of their own: one
// writes every event as a JSON line to a file, one sends it to the
// inspection tool. Report runs on the reporter's worker thread.
#ifndef TALLYHAWK_QT_CHANNELS_H
#define TALLYHAWK_QT_CHANNELS_H

#include <QFile>
#include <QString>
#include <mutex>

#include "tallyhawk/host.h"

namespace tallyhawk::qt {

// One line per event: {"event":"zr_pgin","params":{"key":"value",...}},
// flushed at once so a reader sees complete lines. Appends to the file
// (made with mode 0600 when missing); a pipe without a reader is not opened.
class JsonLinesChannel final : public IReportChannel {
 public:
  explicit JsonLinesChannel(const QString& path);
  // False when the file could not be opened; Report then returns E_FAIL.
  bool isOpen();
  // Appends one line of any JSON object of the host's (statistics, notes).
  void writeLine(const QByteArray& line);

  HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG flag) override;

 private:
  std::mutex lock_;
  QFile file_;  // guarded by lock_
};

// The inspection copy, framed as tallyhawk/monitor.h says, sent to an
// inspector of the same user if one listens; dropped otherwise.
class InspectionChannel final : public IReportChannel {
 public:
  HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG flag) override;
};

}  // namespace tallyhawk::qt

#endif
