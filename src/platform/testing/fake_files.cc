// In-memory directories for tests.
#include "platform/testing/fake_files.h"

namespace platform {

std::u16string FakeFiles::ConfigFolder() {
  std::lock_guard<std::mutex> guard(lock_);
  return configFolder_;
}

bool FakeFiles::IsDirectory(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  return directories_.count(path) != 0;
}

bool FakeFiles::ParentExists(const std::u16string& path) const {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return false;
  return directories_.count(slash == 0 ? u"/" : path.substr(0, slash)) != 0;
}

bool FakeFiles::CreateDirectory(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  if (path.empty() || failing_.count(path) || failing_.count(u"") || directories_.count(path) ||
      files_.count(path) || !ParentExists(path))
    return false;
  directories_.insert(path);
  created_.push_back(path);
  return true;
}

bool FakeFiles::CanOpenForRead(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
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

void FakeFiles::AddDirectories(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t slash = path.find(u'/', 1); slash != std::u16string::npos; slash = path.find(u'/', slash + 1))
    directories_.insert(path.substr(0, slash));
  if (!path.empty() && path.back() != u'/') directories_.insert(path);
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
