// In-memory directories for tests.
#include "platform/testing/fake_files.h"

#include "platform/path_rules.h"

namespace platform {
namespace {

// The last character the platform reads as a separator, or npos.
size_t LastSeparator(const std::u16string& path) {
  // The test runs before the decrement, so the unsigned index ends at 0 without wrapping, and an
  // empty path skips the loop. "/a/b" gives 2.
  for (size_t i = path.size(); i-- > 0;)
    if (path::IsSeparator(path[i])) return i;
  return std::u16string::npos;
}

}  // namespace

std::u16string NativePath(std::u16string_view slashed) {
  std::u16string out(slashed);
  for (char16_t& c : out)
    if (c == u'/') c = path::Separator();
  return out;
}

// Where the platform's separator is "/" both spellings are equal and the set keeps one.
FakeFiles::FakeFiles() : directories_{u"/", NativePath(u"/")} {}

std::u16string FakeFiles::ConfigFolder() {
  std::lock_guard<std::mutex> guard(lock_);
  return configFolder_;
}

bool FakeFiles::IsDirectory(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  return directories_.count(path) != 0;
}

// The caller must hold lock_; taking it here would lock a non-recursive mutex twice.
bool FakeFiles::ParentExists(const std::u16string& path) const {
  const size_t slash = LastSeparator(path);
  if (slash == std::u16string::npos) return false;
  // For "/a" the separator is at 0, and cutting there would give an empty name, so the root keeps
  // its one character.
  return directories_.count(slash == 0 ? path.substr(0, 1) : path.substr(0, slash)) != 0;
}

bool FakeFiles::MakeDirectory(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty string in failing_ stands for every path. A path that already exists also gives
  // false, so callers that accept an existing directory must ask IsDirectory.
  if (path.empty() || failing_.count(path) || failing_.count(u"") || directories_.count(path) ||
      files_.count(path) || !ParentExists(path))
    return false;
  directories_.insert(path);
  created_.push_back(path);
  return true;
}

bool FakeFiles::CanOpenForRead(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  // Recorded before the lookup, so paths that cannot be opened are listed too.
  openChecks_.push_back(path);
  return files_.count(path) != 0;
}

std::u16string FakeFiles::ExecutablePath() {
  std::lock_guard<std::mutex> guard(lock_);
  return executable_;
}

std::u16string FakeFiles::ModulePath() {
  std::lock_guard<std::mutex> guard(lock_);
  return module_;
}

void FakeFiles::SetConfigFolder(std::u16string folder) {
  std::lock_guard<std::mutex> guard(lock_);
  configFolder_ = std::move(folder);
}

// Goes around failing_ and created_: directories added here succeed even where MakeDirectory would
// refuse, and do not show in Created.
void FakeFiles::AddDirectories(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  // Starting at 1 keeps a leading separator from adding an empty name. "/a/b" adds "/a" at index 2
  // and the full path below; "/a/" adds just "/a", since the last line skips a path ending in a
  // separator.
  for (size_t i = 1; i < path.size(); ++i)
    if (path::IsSeparator(path[i])) directories_.insert(path.substr(0, i));
  if (!path.empty() && !path::IsSeparator(path.back())) directories_.insert(path);
}

void FakeFiles::AddReadableFile(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  files_.insert(path);
}

void FakeFiles::ClearReadableFiles() {
  std::lock_guard<std::mutex> guard(lock_);
  files_.clear();
}

void FakeFiles::FailCreate(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  failing_.insert(path);
}

void FakeFiles::SetExecutablePath(std::u16string path) {
  std::lock_guard<std::mutex> guard(lock_);
  executable_ = std::move(path);
}

void FakeFiles::SetModulePath(std::u16string path) {
  std::lock_guard<std::mutex> guard(lock_);
  module_ = std::move(path);
}

std::vector<std::u16string> FakeFiles::Created() const {
  std::lock_guard<std::mutex> guard(lock_);
  return created_;
}

std::vector<std::u16string> FakeFiles::OpenChecks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return openChecks_;
}

}  // namespace platform
