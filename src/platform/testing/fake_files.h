// A file system of directories held in memory: a configuration folder that
// can be missing, folders that refuse to be made, and chosen program paths.
// mkdir's rule applies: a directory is made only under an existing parent.
// It starts with the root as its only directory and "/home/u/.config" as the
// (not yet existing) configuration folder; every separator the platform
// reads separates names. Safe to use from several threads.
#ifndef TALLYHAWK_PLATFORM_TESTING_FAKE_FILES_H
#define TALLYHAWK_PLATFORM_TESTING_FAKE_FILES_H

#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

// `slashed` with every "/" written as the platform's separator: a path
// literal of a test in the form the platform's path rules give back.
std::u16string NativePath(std::u16string_view slashed);

class FakeFiles : public Files {
 public:
  FakeFiles();
  std::u16string ConfigFolder() override;
  bool IsDirectory(const std::u16string& path) override;
  bool MakeDirectory(const std::u16string& path) override;
  bool CanOpenForRead(const std::u16string& path) override;
  std::u16string ExecutablePath() override;
  std::u16string ModulePath() override;

  // "" means there is no configuration folder.
  void SetConfigFolder(std::u16string folder);
  // Adds the directory and every parent it needs.
  void AddDirectories(const std::u16string& path);
  void AddReadableFile(const std::u16string& path);
  // No file can be opened any more.
  void ClearReadableFiles();
  // Making this one directory fails; with an empty path, making any fails.
  void FailCreate(const std::u16string& path);
  void SetExecutablePath(std::u16string path);
  void SetModulePath(std::u16string path);
  // Every directory made through MakeDirectory, in order.
  std::vector<std::u16string> Created() const;
  // Every path CanOpenForRead was asked about, in order.
  std::vector<std::u16string> OpenChecks() const;

 private:
  bool ParentExists(const std::u16string& path) const;

  mutable std::mutex lock_;
  std::u16string configFolder_ = u"/home/u/.config";  // guarded by lock_
  // The root in both spellings the platform reads.
  std::set<std::u16string> directories_;               // guarded by lock_
  std::set<std::u16string> files_;                     // guarded by lock_
  std::set<std::u16string> failing_;                   // guarded by lock_
  std::vector<std::u16string> created_;                // guarded by lock_
  std::vector<std::u16string> openChecks_;             // guarded by lock_
  std::u16string executable_ = u"/usr/bin/host";       // guarded by lock_
  std::u16string module_ = u"/usr/lib/libtallyhawk.so.1";  // guarded by lock_
};

}  // namespace platform

#endif
