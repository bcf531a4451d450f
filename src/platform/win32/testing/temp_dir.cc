// Temporary directories and environment variables for tests, on Windows: a
// fresh folder under the user's temporary folder, removed with its contents;
// _putenv_s for the environment (an empty value removes a variable).
#include "platform/testing/temp_dir.h"

#include "platform/win32/windows_headers.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace platform {

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return;
  std::u16string folder = win32::FromWide(base, length);
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string candidate = folder + u"\\tallyhawk-test-" + Utf8ToUtf16(std::to_string(random()));
    if (CreateDirectoryW(win32::Wide(candidate), nullptr)) {
      path_ = Utf16ToUtf8(candidate);
      return;
    }
  }
}

// The pattern keeps a POSIX socket path short; Windows has no such limit,
// so the folder is the usual one.
TempDir::TempDir(std::string) : TempDir() {}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(Path16()), ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  _putenv_s(name, value ? value->c_str() : "");
}

ScopedEnv::~ScopedEnv() { _putenv_s(name_.c_str(), old_ ? old_->c_str() : ""); }

}  // namespace platform
