// The settings file's location under the user's configuration folder and
// the path utilities around it. The two cached paths are the only
// process-wide values used here; they live in env/process_state.h.
#include "env/settings_path.h"

#include <utility>

#include "env/process_state.h"
#include "platform/bstr.h"
#include "platform/files.h"

namespace {

constexpr char16_t kSeparator = u'/';
constexpr std::u16string_view kSettingsFolder = u"Corvena/ZrConfig/";

// The provider's base name; empty when it yields none.
std::u16string AskBaseName(IStringProvider* provider) {
  platform::BstrHolder name;
  provider->GetValue(name.Out());
  return name.ValueOrEmpty();
}

}  // namespace

std::u16string GetSettingsFilePath(std::u16string& cachedPath, IStringProvider* provider) {
  if (!cachedPath.empty()) return cachedPath;
  if (!provider) return std::u16string();
  const std::u16string baseName = AskBaseName(provider);
  if (baseName.empty()) return std::u16string();
  const std::u16string folder = GetAppDataFolder();
  if (folder.empty()) return std::u16string();
  // Built aside so that running out of memory never leaves half a path cached.
  std::u16string path = EnsureTrailingSeparator(folder);
  path += kSettingsFolder;
  path += baseName;
  path += u".ini";
  cachedPath = std::move(path);
  EnsureFileFolder(cachedPath);
  return cachedPath;
}

std::u16string GetUiSettingsFilePath(IStringProvider* provider) {
  return GetSettingsFilePath(env::Process().settingsPaths.ui, provider);
}

std::u16string GetWorkerSettingsFilePath(IStringProvider* provider) {
  return GetSettingsFilePath(env::Process().settingsPaths.worker, provider);
}

// A folder that is not absolute counts as none: nothing is ever placed
// relative to the current directory.
std::u16string GetAppDataFolder() {
  auto& files = platform::GetFiles();
  std::u16string folder = NormalizeSlashes(files.ConfigFolder());
  if (folder.empty() || folder.front() != kSeparator) return std::u16string();
  if (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  if (!files.IsDirectory(folder)) CreateDirectoryChain(folder);
  return folder;
}

// A folder made by another thread between the test and the creation counts
// as made.
bool CreateDirectoryChain(const std::u16string& path) {
  const std::u16string chain = EnsureTrailingSeparator(path);
  if (path.empty() || chain.front() != kSeparator) return false;
  auto& files = platform::GetFiles();
  for (size_t i = chain.find(kSeparator, 1); i != std::u16string::npos; i = chain.find(kSeparator, i + 1)) {
    const std::u16string prefix = chain.substr(0, i);
    if (files.IsDirectory(prefix)) continue;
    if (!files.CreateDirectory(prefix) && !files.IsDirectory(prefix)) return false;
  }
  return true;
}

bool EnsureFileFolder(const std::u16string& path) { return CreateDirectoryChain(RemoveFileName(path)); }

std::u16string RemoveFileName(const std::u16string& path) {
  const std::u16string normal = NormalizeSlashes(path);
  const size_t last = normal.rfind(kSeparator);
  if (last == std::u16string::npos) return std::u16string();
  return normal.substr(0, last);
}

std::u16string NormalizeSlashes(const std::u16string& path) {
  std::u16string out;
  out.reserve(path.size());
  for (char16_t c : path) {
    if (c == u'\\') c = kSeparator;
    if (c == kSeparator && !out.empty() && out.back() == kSeparator) continue;
    out.push_back(c);
  }
  return out;
}

std::u16string EnsureTrailingSeparator(const std::u16string& path) {
  std::u16string out = NormalizeSlashes(path);
  if (out.empty() || out.back() != kSeparator) out.push_back(kSeparator);
  return out;
}

std::u16string GetModulePath(ModuleKind kind) {
  auto& files = platform::GetFiles();
  return NormalizeSlashes(kind == ModuleKind::Executable ? files.ExecutablePath() : files.ModulePath());
}
