// Folders and files: the per-user configuration folder, directory tests and
// creation, and the paths of the executable and of this module. Paths are
// full paths in the platform's path rules (platform/path_rules.h).
#ifndef TALLYHAWK_PLATFORM_FILES_H
#define TALLYHAWK_PLATFORM_FILES_H

#include <string>

namespace platform {

class Files {
 public:
  virtual ~Files() = default;
  // The user's own folder for application settings, as the system names
  // it; "" when the system names none.
  virtual std::u16string ConfigFolder() = 0;
  virtual bool IsDirectory(const std::u16string& path) = 0;
  // Creates one directory, private to the user; false if it could not be
  // made (it exists, or its parent does not).
  virtual bool MakeDirectory(const std::u16string& path) = 0;
  // True when the file exists and can be opened for reading.
  virtual bool CanOpenForRead(const std::u16string& path) = 0;
  // Full path of the process's executable, kept once known; "" if unknown.
  virtual std::u16string ExecutablePath() = 0;
  // Full path of the file that holds this module's code; "" if unknown.
  virtual std::u16string ModulePath() = 0;
};

Files& GetFiles();
// Installs a substitute (not owned); null restores the file system.
void SetFiles(Files* files);

}  // namespace platform

#endif
