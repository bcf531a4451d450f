// The picture's file on Windows: CreateFileW, checked before the play,
// written after it.
#include "sim/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "sim/process.h"

namespace sim {
namespace {

std::string Reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = "error " + std::to_string(code);
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    reason.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
      reason.pop_back();
  }
  LocalFree(text);
  return reason;
}

// The file is held as a C runtime descriptor over its handle.
HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

void OutputFile::Discard() {
  if (fd_ < 0) return;
  _close(fd_);
  fd_ = -1;
  if (made_) DeleteFileW(reinterpret_cast<const wchar_t*>(PathToUtf16(path_).c_str()));
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  const std::u16string wide = PathToUtf16(path);
  const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
  HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  made_ = file != INVALID_HANDLE_VALUE;
  if (!made_ && GetLastError() == ERROR_FILE_EXISTS)
    file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd_ >= 0) return true;
    CloseHandle(file);
  }
  *error = "cannot write " + path + ": " + Reason(GetLastError());
  return false;
}

bool OutputFile::Write(const std::string& text, std::string* error) {
  const HANDLE file = fd_ >= 0 ? AsHandle(fd_) : INVALID_HANDLE_VALUE;
  bool written = file != INVALID_HANDLE_VALUE;
  if (written && GetFileType(file) == FILE_TYPE_DISK) written = SetEndOfFile(file) != 0;
  for (size_t done = 0; written && done < text.size();) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
    written = WriteFile(file, text.data() + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  const DWORD reason = GetLastError();
  if (fd_ >= 0 && _close(fd_) != 0) written = false;
  fd_ = -1;
  if (written) return true;
  *error = "cannot write " + path_ + ": " + Reason(reason);
  if (made_) DeleteFileW(reinterpret_cast<const wchar_t*>(PathToUtf16(path_).c_str()));
  return false;
}

}  // namespace sim
