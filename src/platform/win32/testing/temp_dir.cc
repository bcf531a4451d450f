// Temporary directories and environment variables for tests, on Windows: a
// fresh folder under the user's temporary folder (or from a pattern ending
// in "XXXXXX"), removed with its contents; _putenv_s for the environment (an
// empty value removes a variable).
#include "platform/testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/text.h"
#include "platform/win32/wide.h"
#include <windows.h>

namespace platform {
namespace {

constexpr char kPlaceholder[] = "XXXXXX";

std::string DefaultPattern() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return std::string();
  std::u16string folder = win32::FromWide(base, length);
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return Utf16ToUtf8(folder) + "\\tallyhawk-test-" + kPlaceholder;
}

}  // namespace

TempDir::TempDir() : TempDir(DefaultPattern()) {}

TempDir::TempDir(std::string pattern) {
  const size_t placeholder = sizeof(kPlaceholder) - 1;
  if (pattern.size() < placeholder || pattern.compare(pattern.size() - placeholder, placeholder, kPlaceholder) != 0)
    return;
  pattern.resize(pattern.size() - placeholder);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = pattern + std::to_string(random() % 1000000);
    if (CreateDirectoryW(win32::Wide(Utf8ToUtf16(candidate)), nullptr)) {
      path_ = candidate;
      return;
    }
  }
}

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
