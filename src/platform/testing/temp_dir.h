// A fresh directory for one test, removed with everything in it when the
// object goes; and an environment variable set for one scope.
#ifndef TALLYHAWK_PLATFORM_TESTING_TEMP_DIR_H
#define TALLYHAWK_PLATFORM_TESTING_TEMP_DIR_H

#include <optional>
#include <string>

namespace platform {

class TempDir {
 public:
  TempDir();
  // From a mkdtemp pattern ending in "XXXXXX", for a path that must stay
  // short (a socket address inside it) whatever $TMPDIR is.
  explicit TempDir(std::string pattern);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  // Absolute path without a trailing "/"; empty if it could not be made.
  const std::string& Path() const { return path_; }
  std::u16string Path16() const;
  // Path() + "/" + name.
  std::string Join(const std::string& name) const;

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) one environment variable and puts the
// old value back on destruction. Not for use while other threads run.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace platform

#endif
