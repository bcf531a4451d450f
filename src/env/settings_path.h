// Where the settings file lies and how its folders come into being, plus the
// small path utilities the system information collectors use. All paths are
// UTF-16 and follow the platform's path rules (platform/path_rules.h).
#ifndef TALLYHAWK_ENV_SETTINGS_PATH_H
#define TALLYHAWK_ENV_SETTINGS_PATH_H

#include <string>

#include "tallyhawk/host.h"

// The settings file path "<config folder>/Corvena/ZrConfig/<base name>.ini"
// (joined by the platform's separator), cached in `cachedPath` once it is
// non-empty and returned from there ever after. Empty (and not cached) when there is no provider, the provider
// yields no name or an empty one, or the configuration folder is unknown.
// Creates the file's folders; a failure there is ignored. The reference is
// to the cache (or to a lasting empty text) and nothing is copied, since
// the worker asks for its path at every event.
const std::u16string& GetSettingsFilePath(std::u16string& cachedPath, IStringProvider* provider);
// The same with the process-wide cache of the UI thread; call only there.
const std::u16string& GetUiSettingsFilePath(IStringProvider* provider);
// The same with the process-wide cache of the worker thread; call only there.
const std::u16string& GetWorkerSettingsFilePath(IStringProvider* provider);

// The user's configuration folder without a trailing separator, created if
// missing; empty when it cannot be found.
std::u16string GetAppDataFolder();
// True when every directory along the absolute `path` exists or was made.
// A relative or empty path is refused: false, nothing created.
bool CreateDirectoryChain(const std::u16string& path);
// CreateDirectoryChain of the folder part of a file path.
bool EnsureFileFolder(const std::u16string& path);
// The normalised path (platform::path::Normalize) up to its last
// separator; empty if it has none.
std::u16string RemoveFileName(const std::u16string& path);
// The normalised path ending in a separator; a lone separator for an empty
// path.
std::u16string EnsureTrailingSeparator(const std::u16string& path);

enum class ModuleKind { Executable, Reporter };
// Normalised full path of the host executable or of the file holding this
// module; empty if unknown. The text is this thread's, valid until its
// next call.
const std::u16string& GetModulePath(ModuleKind kind);

#endif
