// The file-backed profile: each read parses the file afresh; each write
// reads, edits and atomically replaces it. Writes of this process are
// serialised so that two threads writing one file cannot lose each other's
// keys; another process writing the same file at the same moment can.
#include <mutex>

#include "platform/ini_document.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/native_path.h"
#include "platform/profile.h"

namespace platform {
namespace {

// The document at `path`; nothing when the path names no file or the file
// cannot be read.
std::optional<ini::Document> Load(const std::u16string& path) {
  const auto native = posix::NativePath(path);
  if (!native) return std::nullopt;
  std::string content;
  if (posix::ReadWholeFile(*native, content) != posix::ReadStatus::Read) return std::nullopt;
  return ini::Document(content);
}

std::optional<std::u16string> Lookup(const std::u16string& path, const std::u16string& section,
                                     const std::u16string& key) {
  const auto document = Load(path);
  if (!document) return std::nullopt;
  return document->Find(section, key);
}

class FileProfile : public Profile {
 public:
  int32_t GetInt(const std::u16string& path, const std::u16string& section, const std::u16string& key,
                 int32_t defaultValue) override {
    const auto value = Lookup(path, section, key);
    return value ? ini::ParseInt(*value, defaultValue) : defaultValue;
  }

  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override {
    std::u16string value = Lookup(path, section, key).value_or(defaultValue);
    if (value.size() > maxUnits) value.resize(maxUnits);
    return value;
  }

  // A file that exists but cannot be read is not replaced: its other keys
  // would be lost.
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    const auto native = posix::NativePath(path);
    if (!native) return false;
    if (entries.empty()) return true;
    for (const Entry& entry : entries)
      if (!ini::Document::CanHold(entry.section, entry.key, entry.value)) return false;
    std::lock_guard<std::mutex> guard(writeLock_);
    std::string content;
    if (posix::ReadWholeFile(*native, content) == posix::ReadStatus::Failed) return false;
    ini::Document document(content);
    for (const Entry& entry : entries) document.Set(entry.section, entry.key, entry.value);
    return posix::ReplaceFileAtomically(*native, document.Text());
  }

 private:
  std::mutex writeLock_;
};

}  // namespace

Profile& SystemProfile() {
  static FileProfile profile;
  return profile;
}

}  // namespace platform
