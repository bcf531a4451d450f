// The sending side of the inspection wire format, from the public header
// alone: where the inspector's socket is, who must own it, how a message is
// framed. A send never blocks; a busy or absent inspector loses the copy.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <cstring>

#include "bstr_text.h"
#include "iterable_pairs.h"
#include "tallyhawk/monitor.h"
#include "tallyhawk/qt/channels.h"

namespace tallyhawk::qt {
namespace {

// The user's private runtime directory, or empty when it is unsafe.
QByteArray RuntimeDir() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  QByteArray dir = runtime && runtime[0] == '/'
                       ? QByteArray(runtime)
                       : QByteArray(inspection::kFallbackDirPrefix) + QByteArray::number(getuid());
  struct stat info {};
  if (lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return QByteArray();
  }
  return dir;
}

bool ValueNeedsEncoding(const QByteArray& value) { return value.contains('=') || value.contains('&'); }

QByteArray MessageText(BSTR eventName, IIterable* params) {
  QByteArray textOut = "eventcode=" + text::FromBstr(eventName).toUtf8() + '&';
  for (const auto& [key, value] : Pairs(params)) {
    textOut += key + '=';
    textOut += ValueNeedsEncoding(value) ? value.toPercentEncoding("!~*'()") : value;
    textOut += '&';
  }
  return textOut;
}

}  // namespace

HRESULT InspectionChannel::Report(BSTR eventName, IIterable* params, LONG) {
  const QByteArray dir = RuntimeDir();
  if (dir.isEmpty()) return S_FALSE;
  const QByteArray path = dir + '/' +
      QByteArray::fromStdString(inspection::SocketFileName(inspection::kWindowClass,
                                                           inspection::kWindowTitle));
  sockaddr_un address{};
  if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) return S_FALSE;
  struct stat info {};
  if (stat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
    return S_FALSE;
  }
  const QByteArray body = MessageText(eventName, params);
  const std::string datagram = inspection::FrameMessage(inspection::kDataTag, body.toStdString());
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return E_FAIL;
  const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  close(fd);
  return sent == static_cast<ssize_t>(datagram.size()) ? S_OK : S_FALSE;
}

}  // namespace tallyhawk::qt
