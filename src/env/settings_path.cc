// The settings file's location under the user's configuration folder and
// the path utilities around it, in the platform's path rules. The two
// cached paths are the only process-wide values used here; they live in
// env/process_state.h.
#include "env/settings_path.h"

#include <utility>

#include "env/process_state.h"
#include "platform/bstr.h"
#include "platform/files.h"
#include "platform/path_rules.h"
#include "platform/per_thread.h"
#include "platform/text.h"

namespace {

namespace paths = platform::path;

constexpr std::u16string_view kVendorFolder = u"Corvena";
constexpr std::u16string_view kSettingsFolder = u"ZrConfig";

// The provider's base name; empty when it yields none.
std::u16string AskBaseName(IStringProvider* provider) {
  platform::BstrHolder name;
  provider->GetValue(name.Out());
  return name.ValueOrEmpty();
}

}  // namespace

const std::u16string& GetSettingsFilePath(std::u16string& cachedPath, IStringProvider* provider) {
  static const std::u16string kNone;
  if (!cachedPath.empty()) return cachedPath;
  if (!provider) return kNone;
  const std::u16string baseName = AskBaseName(provider);
  if (baseName.empty()) return kNone;
  const std::u16string folder = GetAppDataFolder();
  if (folder.empty()) return kNone;
  // Built aside so that running out of memory never leaves half a path cached.
  const std::u16string settingsFolder = paths::Join(paths::Join(folder, kVendorFolder), kSettingsFolder);
  std::u16string path = paths::Join(settingsFolder, baseName);
  path += u".ini";
  cachedPath = std::move(path);
  EnsureFileFolder(cachedPath);
  return cachedPath;
}

const std::u16string& GetUiSettingsFilePath(IStringProvider* provider) {
  return GetSettingsFilePath(env::Process().settingsPaths.ui, provider);
}

const std::u16string& GetWorkerSettingsFilePath(IStringProvider* provider) {
  return GetSettingsFilePath(env::Process().settingsPaths.worker, provider);
}

// A folder that is not absolute counts as none: nothing is ever placed
// relative to the current directory.
std::u16string GetAppDataFolder() {
  auto& files = platform::GetFiles();
  std::u16string folder = paths::Normalize(files.ConfigFolder());
  if (!paths::IsAbsolute(folder)) return std::u16string();
  if (folder.size() > paths::RootLength(folder) && paths::IsSeparator(folder.back())) folder.pop_back();
  if (!files.IsDirectory(folder)) CreateDirectoryChain(folder);
  return folder;
}

// A folder made by another thread between the test and the creation counts
// as made.
bool CreateDirectoryChain(const std::u16string& path) {
  const std::u16string chain = EnsureTrailingSeparator(path);
  const size_t root = paths::RootLength(chain);
  if (path.empty() || root == 0) return false;
  auto& files = platform::GetFiles();
  const char16_t separator = paths::Separator();
  for (size_t i = chain.find(separator, root); i != std::u16string::npos; i = chain.find(separator, i + 1)) {
    const std::u16string prefix = chain.substr(0, i);
    if (files.IsDirectory(prefix)) continue;
    if (!files.MakeDirectory(prefix) && !files.IsDirectory(prefix)) return false;
  }
  return true;
}

bool EnsureFileFolder(const std::u16string& path) { return CreateDirectoryChain(RemoveFileName(path)); }

std::u16string RemoveFileName(const std::u16string& path) {
  const std::u16string normal = paths::Normalize(path);
  const size_t last = normal.rfind(paths::Separator());
  if (last == std::u16string::npos) return std::u16string();
  return normal.substr(0, last);
}

std::u16string EnsureTrailingSeparator(const std::u16string& path) {
  std::u16string out = paths::Normalize(path);
  if (out.empty() || out.back() != paths::Separator()) out.push_back(paths::Separator());
  return out;
}

// "app_vr" asks for the executable's path at every event while it has no
// version, and normalising was most of that ask: the normalised form is
// kept per thread for the raw path it was made from.
const std::u16string& GetModulePath(ModuleKind kind) {
  struct Kept {
    std::u16string raw;
    std::u16string normal;
  };
  struct KeptPaths {
    Kept executable;
    Kept reporter;
  };
  auto& files = platform::GetFiles();
  const bool executable = kind == ModuleKind::Executable;
  std::u16string raw = executable ? files.ExecutablePath() : files.ModulePath();
  KeptPaths& keptPaths = platform::PerThread<KeptPaths>();
  Kept& kept = executable ? keptPaths.executable : keptPaths.reporter;
  if (raw.empty() || !platform::SameUnits(raw, kept.raw)) {
    std::u16string normal = paths::Normalize(raw);
    kept.raw = std::move(raw);
    kept.normal = std::move(normal);
  }
  return kept.normal;
}
