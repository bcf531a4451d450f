// The file-backed profile: reads parse a file once and reuse the result
// while the file is unchanged; each write edits the current document and
// atomically replaces the file. Writes of this process are serialised so
// that two threads writing one file cannot lose each other's keys; another
// process writing the same file at the same moment can. A path that is not
// a regular file of at most 16 MiB is neither read nor replaced, so its
// values live in the caller's memory; the debug log says so once per file.
#include <mutex>

#include "platform/backend.h"
#include "platform/debug_log.h"
#include "platform/ini_document.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/document_cache.h"
#include "platform/posix/native_path.h"
#include "platform/profile.h"

namespace platform {
namespace {

constexpr int64_t kStaleTemporarySeconds = 60;

void TellUnreadable(const std::string& path, posix::ReadStatus status) {
  if (status == posix::ReadStatus::Refused) {
    debug_log::Once("profile-refused:" + path,
                    "settings: " + path +
                        " is not a regular file of at most 16 MiB; its values live in memory only");
  } else if (status == posix::ReadStatus::Failed) {
    debug_log::Once("profile-unreadable:" + path,
                    "settings: " + path + " cannot be read; its values live in memory only");
  }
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
    auto [status, document] = documents_.Take(*native);
    if (status != posix::ReadStatus::Read && status != posix::ReadStatus::Missing) {
      TellUnreadable(*native, status);
      return false;
    }
    if (!document) document = std::make_unique<ini::Document>("");
    for (const Entry& entry : entries) document->Set(entry.section, entry.key, entry.value);
    std::string text = document->Text();
    if (!posix::ReplaceFileAtomically(*native, text)) {
      debug_log::Once("profile-unwritable:" + *native,
                      "settings: " + *native + " cannot be written; values not yet written live in memory only");
      return false;
    }
    documents_.Store(*native, std::move(text), std::move(document));
    return true;
  }

  void RemoveStaleTemporaries(const std::u16string& path) override {
    if (const auto native = posix::NativePath(path))
      posix::RemoveStaleTemporaries(*native, kStaleTemporarySeconds);
  }

 private:
  std::optional<std::u16string> Lookup(const std::u16string& path, const std::u16string& section,
                                       const std::u16string& key) {
    const auto native = posix::NativePath(path);
    if (!native) return std::nullopt;
    auto found = documents_.Find(*native, section, key);
    TellUnreadable(*native, found.status);
    return std::move(found.value);
  }

  std::mutex writeLock_;
  posix::DocumentCache documents_;
};

}  // namespace

Profile& SystemProfile() {
  static FileProfile profile;
  return profile;
}

}  // namespace platform
