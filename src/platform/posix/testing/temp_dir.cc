// Temporary directories and environment variables for tests, on POSIX:
// mkdtemp under $TMPDIR (else /tmp), removal by a depth-first walk that
// never follows links, setenv/unsetenv.
#include <ftw.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

std::string DefaultPattern() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && base[0] == '/' ? base : "/tmp") + "/tallyhawk-test-XXXXXX";
}

}  // namespace

TempDir::TempDir() : TempDir(DefaultPattern()) {}

TempDir::TempDir(std::string pattern) {
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  if (!path_.empty()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace platform
