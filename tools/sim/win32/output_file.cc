// The picture's file on Windows: checked before the play, written after it,
// through the C runtime's wide file calls so that any path works.
#include "sim/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/process.h"

namespace sim {
namespace {

// The path as the command line and the other narrow calls take it.
std::wstring WidePath(const std::string& path) {
  const std::u16string wide = PathToUtf16(path);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

void OutputFile::Discard() {
  if (fd_ < 0) return;
  _close(fd_);
  fd_ = -1;
  if (made_) _wunlink(WidePath(path_).c_str());
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  const std::wstring wide = WidePath(path);
  fd_ = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  made_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = _wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd_ >= 0) return true;
  *error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

bool OutputFile::Write(const std::string& text, std::string* error) {
  struct _stat64 info {};
  bool written = fd_ >= 0 && _fstat64(fd_, &info) == 0;
  if (written && (info.st_mode & _S_IFMT) == _S_IFREG) written = _chsize_s(fd_, 0) == 0;
  for (size_t done = 0; written && done < text.size();) {
    const size_t chunk = std::min<size_t>(text.size() - done, 1u << 30);
    const int n = _write(fd_, text.data() + done, static_cast<unsigned>(chunk));
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  const int reason = errno;
  if (fd_ >= 0 && _close(fd_) != 0) written = false;
  fd_ = -1;
  if (written) return true;
  *error = "cannot write " + path_ + ": " + std::strerror(reason);
  if (made_) _wunlink(WidePath(path_).c_str());
  return false;
}

}  // namespace sim
