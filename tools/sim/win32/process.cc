// The simulator's process on Windows: binary standard streams, a folder
// made with CreateDirectoryW under GetTempPathW, and the C runtime's
// descriptors for the event stream.
#include "sim/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace sim {

void PrepareStandardStreams() {
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

std::string MakeTempFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  // A name taken by another process is skipped; the folder inherits the
  // access of the user's own temporary folder.
  const unsigned long seed = GetCurrentProcessId() ^ GetTickCount();
  for (unsigned long attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder =
        std::wstring(base) + L"tallyhawk-sim-" + std::to_wstring(seed + attempt * 7919);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return std::filesystem::path(folder).string();
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

std::u16string PathToUtf16(const std::string& path) {
  if (path.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                      reinterpret_cast<wchar_t*>(wide.data()), length);
  return wide;
}

std::FILE* SeparateEventStream() {
  std::fflush(stdout);
  const int events = _dup(1);
  if (events < 0 || _dup2(2, 1) < 0) return stdout;
  _setmode(events, _O_BINARY);
  std::FILE* stream = _fdopen(events, "wb");
  return stream ? stream : stdout;
}

// The C runtime reports a closed pipe as EPIPE or only through the system's
// error of the failed WriteFile.
bool OutputWentAway() {
  const DWORD error = GetLastError();
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
}

}  // namespace sim
